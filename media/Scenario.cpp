/*
 * Reads, writes and clones the nested records of scene templates as JSON, and registers the
 * template components with their field names. Each Read resets its record and then hands every key
 * it finds to the codec of that member's type. RegisterScenarioTypes ties the same records to the
 * type registry, so the nested codecs come into play as the fields of a component are handled.
 */
#include "media/Scenario.h"

namespace platform {

namespace {
template <class U>
void ReadKey(U& member, const Json& j, const char* key, LoadContext& ctx) {
    // A missing key leaves the member untouched, so the caller must have reset the record first.
    auto it = j.find(key);
    if (it != j.end()) FieldCodec<U>::Read(member, *it, ctx);
}
}  // namespace

using CharacterAnimation = Tavimo::Resources::Scenario::CharacterAnimation;
using PhotoEmojiAnim = Tavimo::Resources::PhotoEmojiScenario::PhotoEmojiAnim;

void FieldCodec<CharacterAnimation>::Read(T& v, const Json& j, LoadContext& ctx) {
    v = T{};
    if (!j.is_object()) {
        // A null slot is accepted quietly as an empty one. Anything else that is not an object is
        // logged with its source and also leaves the slot empty, so the slots after it keep their
        // index.
        if (!j.is_null()) Log::Error("Scene data " + ctx.source + ": a scenario slot is not an object: " + j.dump());
        return;
    }
    ReadKey(v.parent, j, "parent", ctx);
    ReadKey(v.bodyClip, j, "bodyClip", ctx);
    ReadKey(v.eyeAnimations, j, "eyeAnimations", ctx);
}

Json FieldCodec<CharacterAnimation>::Write(const T& v) {
    return Json{{"parent", FieldCodec<Ref<Transform>>::Write(v.parent)},
                {"bodyClip", FieldCodec<std::shared_ptr<AnimationClip>>::Write(v.bodyClip)},
                {"eyeAnimations", FieldCodec<std::vector<std::shared_ptr<AnimationClip>>>::Write(v.eyeAnimations)}};
}

void FieldCodec<CharacterAnimation>::Copy(const T& src, T& dst, const CloneContext& ctx) {
    // The mount point goes through its codec with the clone context, while the clips are only
    // shared: source and copy point to the same clip objects.
    FieldCodec<Ref<Transform>>::Copy(src.parent, dst.parent, ctx);
    dst.bodyClip = src.bodyClip;
    dst.eyeAnimations = src.eyeAnimations;
}

void FieldCodec<PhotoEmojiAnim>::Read(T& v, const Json& j, LoadContext& ctx) {
    v = T{};
    // Unlike an avatar slot, a value of the wrong kind is dropped here without a log line.
    if (!j.is_object()) return;
    ReadKey(v.headAnimClip, j, "headAnimClip", ctx);
    ReadKey(v.eyeAnimClips, j, "eyeAnimClips", ctx);
}

Json FieldCodec<PhotoEmojiAnim>::Write(const T& v) {
    return Json{{"headAnimClip", FieldCodec<std::shared_ptr<AnimationClip>>::Write(v.headAnimClip)},
                {"eyeAnimClips", FieldCodec<std::vector<std::shared_ptr<AnimationClip>>>::Write(v.eyeAnimClips)}};
}

// Plain assignment is enough while the record holds only shared clips. A scene reference added to
// it would need its codec and the context, as in the CharacterAnimation copy.
void FieldCodec<PhotoEmojiAnim>::Copy(const T& src, T& dst, const CloneContext&) { dst = src; }

}  // namespace platform

namespace Tavimo::Resources {

void RegisterScenarioTypes() {
    auto& names = platform::EnumNames<CharaterType>::Table();
    // Filled only while empty, so a second call keeps the table as it is.
    if (names.empty())
        names = {{"Lfemale", CharaterType::Lfemale},
                 {"Lmale", CharaterType::Lmale},
                 {"Rfemale", CharaterType::Rfemale},
                 {"Rmale", CharaterType::Rmale}};
    using platform::TypeRegistry;
    TypeRegistry::Register<Scenario>("Scenario")
        .Field("animationPlayer", &Scenario::animationPlayer)
        .Field("animations", &Scenario::animations);
    // Naming Scenario as the base is what spares listing its two fields again.
    TypeRegistry::Register<GifScenario, Scenario>("GifScenario")
        .Field("recordCamera", &GifScenario::recordCamera)
        .Field("charaterType", &GifScenario::charaterType);
    TypeRegistry::Register<PhotoEmojiScenario>("PhotoEmojiScenario").Field("photoEmojiAnim", &PhotoEmojiScenario::photoEmojiAnim);
    TypeRegistry::Register<PhotoPoseScenario>("PhotoPoseScenario").Field("bodyAnimClip", &PhotoPoseScenario::bodyAnimClip);
}

}  // namespace Tavimo::Resources
