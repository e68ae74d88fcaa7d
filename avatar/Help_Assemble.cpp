// The feature-assembly step: one part from the bundle folder onto the fixed updater slots of an avatar.
#include <stdexcept>

#include "avatar/AvatarRecords.h"
#include "avatar/Character.h"
#include "avatar/EyeUpdaters.h"
#include "avatar/FeatureUpdater.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/assets/Material.h"

using Tavimo::Characters::Character;
using Tavimo::Resources::AssetType;

namespace {

// Slot order of every avatar template's featureUpdaters.
enum Slot : size_t {
    // The numbers are positions in featureUpdaters, so reordering them would send parts to other
    // updaters. Slots 9 and 10 serve both sexes differently: 9 takes eye makeup on a female avatar
    // and a beard on a male one, 10 takes eyelashes or a male avatar's glasses. Slot 11 is used
    // only for a female avatar's glasses.
    kBottom = 0, kShoe = 1, kTop = 2, kEyebrow = 3, kEyeball = 4, kHaircut = 5, kHead = 6, kMouth = 7,
    kEyeShape = 8, kFemaleMakeupMaleBeard = 9, kFemaleEyelashMaleGlass = 10, kFemaleGlass = 11,
};

// Gives null, after logging, in three cases: the avatar has fewer slots, the slot is empty, or its
// updater is not a U. Callers test the result and skip the part. The pointer stays owned by the
// avatar's slot.
template <class U>
U* SlotOf(const Character& c, size_t slot) {
    U* u = slot < c.featureUpdaters.size() ? dynamic_cast<U*>(c.featureUpdaters[slot].get()) : nullptr;
    if (!u) platform::Log::Error("StartAssemble slot " + std::to_string(slot) + " of " + c.gameObject()->name() +
                                 " holds no updater for this part");
    return u;
}

// The key joins the sex, "skincolor" and, for the other body, a suffix: "female" with bOtherBody
// set reads "femaleskincolor_other". Without a stored value the avatar's default skin colour is
// used.
platform::Color SkinColorOf(const BodyTypeData& d) {
    const std::string key = d._sex + "skincolor" + (d.bOtherBody ? "_other" : "");
    if (!platform::Settings::HasKey(key)) return Character::DefaultSkinColor();
    return Help::StringTOColol(platform::Settings::GetString(key));
}

// An s shorter than the prefix compares unequal rather than throwing, because compare cuts the
// range to the text's length.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Dresses the avatar from a folder instead of a single bundle: the files are looked up by role,
// and a role without a file leaves its slot as it is. The garments come first, so they are already
// on when a missing body material ends the method early.
void ApplySuit(Character& c, const BodyTypeData& d, const std::string& folder, const platform::Color& skin) {
    const Help::Dictionary files = Help::GetfilePathWithRootFilePath(folder);
    if (files.empty()) {
        platform::Log::Error("StartAssemble suit folder holds no suit: " + folder);
        return;
    }
    const bool female = d._sex == "female";
    auto file = [&](const char* role) -> std::string {
        auto it = files.find(role);
        return it == files.end() ? std::string() : it->second;
    };
    if (auto f = file("bottoms"); !f.empty())
        if (auto* u = SlotOf<Tavimo::Characters::MeshUpdater>(c, kBottom)) u->UpdateMesh(folder + "/" + f, f, nullptr, d._color);
    if (auto f = file("shoes"); !f.empty()) {
        // On a female avatar the same slot 1 object is asked for as two types: as
        // FemaleShoeUpdater to set the shoe type from the file name, then as MeshUpdater to load
        // the mesh. It must derive from both for both steps to run.
        if (female)
            if (auto* s = SlotOf<Tavimo::Characters::FemaleShoeUpdater>(c, kShoe)) s->ChangeShoeType(f);
        if (auto* u = SlotOf<Tavimo::Characters::MeshUpdater>(c, kShoe)) u->UpdateMesh(folder + "/" + f, f, nullptr, d._color);
    }
    if (auto f = file("tops"); !f.empty())
        if (auto* u = SlotOf<Tavimo::Characters::MeshUpdater>(c, kTop)) u->UpdateMesh(folder + "/" + f, f, nullptr, d._color);

    auto body = Help::GetMaterialWithShaderName(c.gameObject(), "Tavemo/Body");
    if (!body) {
        platform::Log::Error("StartAssemble no \"Tavemo/Body\" material on " + c.gameObject()->name() + ", body skipped");
        return;
    }
    if (auto f = file("bodyTX"); !f.empty()) {
        // An unreadable texture is caught here so that it costs only the texture: the body keeps
        // the one it has and still gets its skin colour below.
        try {
            body->SetMainTexture(Help::LoadExistsImageWithPath(folder + "/" + f));
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("StartAssemble suit body texture unreadable: ") + e.what());
        }
    } else {
        // A suit without a body texture puts the default one back, otherwise the texture of the
        // suit worn before would remain.
        body->SetMainTexture(c.BodyDefultTexture2D);
    }
    body->SetMainColor({skin.r, skin.g, skin.b, skin.a});
}

// Works in three steps: a first switch drops types that have no slot on this avatar, then the
// bundle name is resolved to a path, then a second switch hands the path to the updater of the
// matching slot. A return at any step leaves the avatar unchanged.
void Apply(Character& c, const BodyTypeData& d) {
    using namespace Tavimo::Characters;
    const AssetType type = d._assetType;
    const bool female = d._sex == "female";
    switch (type) {
        case AssetType::scenario:
        case AssetType::multiscenario:
        case AssetType::gif:
        case AssetType::skincolor:
            return;
        // For a male avatar these two must stop here, since slots 9 and 10 hold his beard and
        // glasses. They are dropped silently, while a beard on a female avatar is logged as an
        // error.
        case AssetType::eyemakeup:
        case AssetType::eyelash:
            if (!female) return;
            break;
        case AssetType::beard:
            if (female) {
                platform::Log::Error("StartAssemble a female avatar has no beard: " + d._assetBundleName);
                return;
            }
            break;
        default:
            break;
    }

    // A stored part may be a download address or a bare bundle name; an address is first reduced
    // to its bundle name. The "http" prefix covers "https" as well.
    const std::string assetName =
        StartsWith(d._assetBundleName, "http") ? Help::GetCurrentAssetBunldeName(d._assetBundleName) : d._assetBundleName;
    // A default bundle is found under its own name, any other one under the name it was saved
    // with.
    const std::string saved = Help::IsDefaultBundleName(assetName) ? assetName : d._assetBundleSaveName;
    if (!Utils::FileUtility::IsSafeFileName(saved) || assetName.empty()) {
        platform::Log::Error("StartAssemble not a plain bundle name, skipped: \"" + saved + "\" (" + d._assetBundleName + ")");
        return;
    }
    const std::string path = Help::GetBundleFilePath(saved);
    if (path.empty()) return;
    const platform::Color& color = d._color;

    // Captures path, assetName and color by reference, so it may only be used within this call.
    auto mesh = [&](size_t slot) {
        if (auto* u = SlotOf<MeshUpdater>(c, slot)) u->UpdateMesh(path, assetName, nullptr, color);
    };
    switch (type) {
        case AssetType::top: mesh(kTop); break;
        case AssetType::bottom: mesh(kBottom); break;
        case AssetType::shoe: mesh(kShoe); break;
        case AssetType::haircut: mesh(kHaircut); break;
        case AssetType::eyebrow: mesh(kEyebrow); break;
        // Glasses go to slot 11 on a female avatar and to slot 10 on a male one, because slot 10
        // holds her eyelashes.
        case AssetType::glass: mesh(female ? kFemaleGlass : kFemaleEyelashMaleGlass); break;
        case AssetType::head:
            platform::Log::Warning("StartAssemble AssetType.head " + d._assetBundleName);
            // Head and eye shape are tinted with the stored skin colour, not with the part's own
            // colour, so that they match the body.
            if (auto* u = SlotOf<HeadUpdater>(c, kHead)) u->UpdateMesh(path, assetName, nullptr, SkinColorOf(d));
            break;
        case AssetType::eyeball:
            if (auto* u = SlotOf<EyeballUpdater>(c, kEyeball)) u->UpdateMesh(path, assetName, nullptr, color);
            break;
        case AssetType::mouth:
            if (auto* u = SlotOf<TextureUpdater>(c, kMouth)) u->UpdateTexture(path, assetName, nullptr, color);
            break;
        case AssetType::beard:
            if (auto* u = SlotOf<TextureUpdater>(c, kFemaleMakeupMaleBeard)) u->UpdateTexture(path, assetName, nullptr, color);
            break;
        case AssetType::eyeshape:
            if (auto* u = SlotOf<EyeShapeUpdater>(c, kEyeShape)) u->UpdateMesh(path, assetName, nullptr, SkinColorOf(d));
            break;
        case AssetType::eyemakeup:
            if (auto* u = SlotOf<EyeMakeupUpdater>(c, kFemaleMakeupMaleBeard)) u->UpdateTexture(path, assetName, nullptr);
            break;
        case AssetType::eyelash:
            if (auto* u = SlotOf<EyelashUpdater>(c, kFemaleEyelashMaleGlass)) u->UpdateTexture(path, assetName, nullptr, color);
            break;
        case AssetType::suit: ApplySuit(c, d, path, SkinColorOf(d)); break;
        default: break;
    }
}

}  // namespace

// The record is taken by value because the coroutine outlives the caller's statement: after the
// wait it reads its own copy, where a reference could dangle.
platform::Task Help::StartAssembleCharacter(BodyTypeData bodyTypeData) {
    co_await platform::WaitFrame();
    DebugLog("StartAssemble  " + bodyTypeData._assetBundleName);
    // Looked up only after the wait, as the avatar may have been destroyed during that frame.
    if (Character* c = bodyTypeData._character.get()) {
        Apply(*c, bodyTypeData);
    } else {
        platform::Log::Error("StartAssemble the avatar is gone: " + bodyTypeData._assetBundleName);
    }
    // Reached also when the part was skipped or the avatar is gone. InitAssembleCharacter counts
    // these calls, and a missing one would keep its count above zero and its end callback from
    // running.
    if (bodyTypeData.MyHanderAssembleCharacterItemBack) bodyTypeData.MyHanderAssembleCharacterItemBack(bodyTypeData);
}
