/*
 * Turns a filter name into a filter component on the main camera. Table() pairs each accepted name
 * with a function that adds its component, and FilterRegistry searches that table.
 * EffectController holds the filter it added last in mLastFilterComponet and removes it before it
 * asks the registry for the next, so its own filters do not pile up.
 */
#include "media/FilterPresets.h"

#include <map>
#include <utility>

#include "frame/Help.h"
#include "frame/Log.h"
#include "platform/Input.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace PhotoFilters {

namespace {

// The type is fixed when the table is compiled, so a name can choose among the listed classes but
// cannot describe a new one. A class put in the table must be one that AddComponent can create.
template <class T>
FilterRegistry::Maker MakerOf() {
    return [](platform::GameObject& go) -> platform::Component* { return go.AddComponent<T>(); };
}

// Built on the first call and unchanged afterwards, so pointers into it stay valid for the rest of
// the run. The order here is the order Names() returns. A new filter needs a row here before a
// text can select it.
const std::vector<std::pair<std::string, FilterRegistry::Maker>>& Table() {
    static const std::vector<std::pair<std::string, FilterRegistry::Maker>> t = [] {
        const std::string ns = std::string(kNamespace) + ".";
        return std::vector<std::pair<std::string, FilterRegistry::Maker>>{
            {ns + "InsF1977", MakerOf<InsF1977>()},         {ns + "InsAden", MakerOf<InsAden>()},
            {ns + "InsAmaro", MakerOf<InsAmaro>()},         {ns + "InsBrannan", MakerOf<InsBrannan>()},
            {ns + "InsCrema", MakerOf<InsCrema>()},         {ns + "InsEarlybird", MakerOf<InsEarlybird>()},
            {ns + "InsHefe", MakerOf<InsHefe>()},           {ns + "InsHudson", MakerOf<InsHudson>()},
            {ns + "InsInkwell", MakerOf<InsInkwell>()},     {ns + "InsJuno", MakerOf<InsJuno>()},
            {ns + "InsKelvin", MakerOf<InsKelvin>()},       {ns + "InsLark", MakerOf<InsLark>()},
            {ns + "InsLoFi", MakerOf<InsLoFi>()},           {ns + "InsLudwig", MakerOf<InsLudwig>()},
            {ns + "InsMayfair", MakerOf<InsMayfair>()},     {ns + "InsNashville", MakerOf<InsNashville>()},
            {ns + "InsPerpetua", MakerOf<InsPerpetua>()},   {ns + "InsReyes", MakerOf<InsReyes>()},
            {ns + "InsRise", MakerOf<InsRise>()},           {ns + "InsSierra", MakerOf<InsSierra>()},
            {ns + "InsSlumber", MakerOf<InsSlumber>()},     {ns + "InsSutro", MakerOf<InsSutro>()},
            {ns + "InsToaster", MakerOf<InsToaster>()},     {ns + "InsValencia", MakerOf<InsValencia>()},
            {ns + "InsWalden", MakerOf<InsWalden>()},       {ns + "InsWillow", MakerOf<InsWillow>()},
            {ns + "InsXProII", MakerOf<InsXProII>()},       {ns + "LoFiPaletteFinlalA", MakerOf<LoFiPaletteFinlalA>()},
            {ns + "LoFiPalettePavanzA", MakerOf<LoFiPalettePavanzA>()}, {ns + "LoFiPalettePavanzB", MakerOf<LoFiPalettePavanzB>()},
            {ns + "ComicBook", MakerOf<platform::ComicBookFilter>()},
            {"Bloom", MakerOf<platform::BloomFilter>()},
        };
    }();
    return t;
}

}  // namespace

// Compares the whole text, upper and lower case included: "PhotoFilters.InsAden" is found,
// "PhotoFilters.insAden" is not. The result points into the static table, so the caller must not
// free it.
const FilterRegistry::Maker* FilterRegistry::Find(const std::string& fullName) {
    for (const auto& [name, maker] : Table())
        if (name == fullName) return &maker;
    return nullptr;
}

std::vector<std::string> FilterRegistry::Names() {
    std::vector<std::string> out;
    for (const auto& [name, maker] : Table()) out.push_back(name);
    return out;
}

// The name is checked before the target, so an unknown name without a camera is logged as an
// unknown name.
platform::Component* FilterRegistry::AddTo(platform::GameObject* target, const std::string& fullName) {
    const Maker* maker = Find(fullName);
    if (!maker) {
        QFrame::Log::Error("FilterRegistry: no filter named \"{0}\"", fullName);
        return nullptr;
    }
    if (!target) {
        QFrame::Log::Error("FilterRegistry: no camera for \"{0}\"", fullName);
        return nullptr;
    }
    return (*maker)(*target);
}

}  // namespace PhotoFilters

void EffectController::AddEffectWithName(const std::string& strEffectName) {
    // At once, so the replaced look never draws beside the new one.
    if (mLastFilterComponet) platform::DestroyImmediate(mLastFilterComponet.get());
    // Cleared before the early return, so an empty name means "no filter". An unknown name also
    // leaves the camera without one, since the old filter is already gone.
    mLastFilterComponet = nullptr;
    Help::DebugLog("EffectController::AddEffectWithName => " + strEffectName);
    if (strEffectName.empty()) return;
    platform::Camera* cam = platform::Camera::main();
    // Without a main camera a null target is passed on; AddTo logs it and the reference stays
    // empty.
    mLastFilterComponet = PhotoFilters::FilterRegistry::AddTo(cam ? cam->gameObject() : nullptr, strEffectName);
}

void EffectController::Update() {
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyDown(KeyCode::O)) AddEffectWithName("Bloom");
    else if (Input::GetKeyDown(KeyCode::I)) AddEffectWithName(std::string(PhotoFilters::kNamespace) + ".ComicBook");
    else if (Input::GetKeyDown(KeyCode::H)) AddEffectWithName(std::string(PhotoFilters::kNamespace) + ".LoFiPaletteFinlalA");
    else if (Input::GetKeyDown(KeyCode::C)) AddEffectWithName("");
}

void EffectController::Register() {
    // GetGifData has no registration of its own, so it is registered here along with the
    // controller.
    platform::TypeRegistry::Register<GetGifData>("GetGifData");
    platform::TypeRegistry::Register<EffectController>("EffectController")
        .Method("AddEffectWithName", &EffectController::AddEffectWithName)
        .Method("ClearDoubleUser", &EffectController::ClearDoubleUser);
}
