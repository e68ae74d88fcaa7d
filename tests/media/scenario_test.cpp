/*
 * Builds scene templates from JSON, instantiates them and checks that the scenario records on the
 * copy hold the right references, clips and enum values. The tests with inline JSON that load
 * clips get them through the fixture's asset resolver, which answers from a small map of named
 * clips, so a loaded clip can be compared by pointer. The resolver is one static setting shared by
 * the process: the fixture saves the previous one, installs its own and puts the old one back. The
 * sample pack test restores the saved resolver early and reads its templates from pack files on
 * disk.
 */
#include <gtest/gtest.h>

#include "media/CameraRecorder.h"
#include "media/MediaBoot.h"
#include "media/Scenario.h"
#include <filesystem>

#include "platform/App.h"
#include "platform/SceneData.h"
#include "platform/TypeRegistry.h"
#include "platform/EngineFixture.h"

namespace {

using namespace platform;
using Tavimo::Resources::CharaterType;
using Tavimo::Resources::GifScenario;
using Tavimo::Resources::PhotoEmojiScenario;
using Tavimo::Resources::PhotoPoseScenario;
using Tavimo::Resources::Scenario;

// A GIF template as the content tools write it: the record on the root, a mount point and a record camera.
Json GifTemplate(const Json& charaterType) {
    // The patch path addresses components/1 by position, so GifScenario has to stay second in the
    // root's component list. References use component ids, not object ids: ref 11 is the Transform
    // on AvatarAnchor, whose object id is 10. The tag is added as raw JSON, which lets a caller
    // pass a string or a number.
    return Json::parse(R"({"objects": [{"name": "move_test_001", "id": 1, "components": [
        {"type": "Animation", "id": 3},
        {"type": "GifScenario", "id": 2, "fields": {
            "animationPlayer": {"ref": 3},
            "animations": [
                {"parent": {"ref": 11}, "bodyClip": {"asset": "body"}, "eyeAnimations": [{"asset": "eye0"}, {"asset": "eye1"}]},
                {"parent": {"ref": 31}, "bodyClip": {"asset": "body2"}, "eyeAnimations": []}],
            "recordCamera": {"ref": 21}}}],
      "children": [
        {"name": "AvatarAnchor", "id": 10, "components": [{"type": "Transform", "id": 11}]},
        {"name": "Second", "id": 30, "components": [{"type": "Transform", "id": 31}]},
        {"name": "RecordCamera", "id": 20, "components": [{"type": "Camera", "id": 21}, {"type": "CameraRecorder", "id": 22}]}]}]})")
        .patch(Json::array({{{"op", "add"}, {"path", "/objects/0/components/1/fields/charaterType"}, {"value", charaterType}}}));
}

class ScenarioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MediaBoot::Register();
        // Has to be read before SetAssetResolver below replaces it, or TearDown would restore the
        // test's own resolver.
        previous_ = SceneData::assetResolver();
        for (const char* name : {"body", "body2", "eye0", "eye1"}) {
            auto clip = std::make_shared<AnimationClip>();
            clip->name = name;
            clips_[name] = clip;
        }
        // The lambda holds this, so it must not stay installed after the fixture is gone. It
        // ignores the requested type, and a name that is not in clips_, or a value with no asset
        // key, gives a null pointer instead of an error.
        SceneData::SetAssetResolver([this](const Json& v, std::type_index) -> std::shared_ptr<void> {
            auto it = clips_.find(v.value("asset", ""));
            return it == clips_.end() ? nullptr : it->second;
        });
    }
    void TearDown() override {
        SceneData::SetAssetResolver(previous_);
        EngineTest::TearDown();
    }
    // The resolver found at set-up. TearDown restores it, and the sample pack test uses it to load
    // real clips.
    SceneData::AssetResolver previous_;
    // Keeps each clip alive for the whole test and gives the expectations the same pointer the
    // resolver handed out.
    std::map<std::string, std::shared_ptr<AnimationClip>> clips_;
};

TEST_F(ScenarioTest, TemplateRecordsLoadAndTheCopyPointsIntoTheCopy) {
    struct Case {
        Json tag;
        CharaterType want;
    };
    // The tag may be an enumerator's name or its number: the string Rmale loads as
    // CharaterType::Rmale, and the number 2 loads as Rfemale.
    for (const Case& c : {Case{"Lfemale", CharaterType::Lfemale}, Case{"Rmale", CharaterType::Rmale}, Case{2, CharaterType::Rfemale},
                          Case{"Lmale", CharaterType::Lmale}}) {
        SCOPED_TRACE(c.tag.dump());
        auto tmpl = SceneData::BuildTemplate(GifTemplate(c.tag), "gif pack");
        ASSERT_TRUE(tmpl);
        GameObject* copy = Instantiate(tmpl.get());
        ASSERT_TRUE(copy);
        // Readers take the record as a Scenario or as a GifScenario.
        auto* gif = copy->GetComponent<GifScenario>();
        ASSERT_TRUE(gif);
        // Asking for the base type must find the derived component, and both lookups must give the
        // same object.
        EXPECT_EQ(copy->GetComponent<Scenario>(), gif);
        EXPECT_EQ(gif->charaterType, c.want);
        ASSERT_EQ(gif->animations.size(), 2u);
        const auto& slot = gif->animations[0];
        ASSERT_TRUE(slot.parent);
        EXPECT_EQ(slot.parent.get(), copy->transform().Find("AvatarAnchor")) << "mount point of the copy, not of the template";
        EXPECT_EQ(gif->animations[1].parent.get(), copy->transform().Find("Second"));
        // Clips are assets, so the copy shares the resolver's instance. Scene references such as
        // parent are different and must be remapped into the copy.
        EXPECT_EQ(slot.bodyClip, clips_["body"]);
        ASSERT_EQ(slot.eyeAnimations.size(), 2u);
        EXPECT_EQ(slot.eyeAnimations[1], clips_["eye1"]);
        EXPECT_TRUE(gif->animations[1].eyeAnimations.empty());
        EXPECT_EQ(gif->animationPlayer.get(), copy->GetComponent<Animation>());
        ASSERT_TRUE(gif->recordCamera);
        GameObject* cam = gif->recordCamera->gameObject();
        EXPECT_EQ(cam, copy->transform().Find("RecordCamera")->gameObject());
        EXPECT_TRUE(cam->GetComponent<Tavimo::GIF::CameraRecorder>()) << "the recorder rides on the record camera";
        DestroyImmediate(copy);
    }
}

TEST_F(ScenarioTest, PlainScenarioIsNotAGifScenarioAndMissingPiecesStayEmpty) {
    // The second slot is the bare number 7. It must still take up a place in the list, so the size
    // stays 2 and later slots would keep their index.
    auto tmpl = SceneData::BuildTemplate(Json::parse(R"({"objects": [{"name": "idle", "components": [
        {"type": "Scenario", "fields": {"animations": [{"bodyClip": {"asset": "body"}}, 7]}}]}]})"),
                                         "idle");
    ASSERT_TRUE(tmpl);
    GameObject* copy = Instantiate(tmpl.get());
    auto* scenario = copy->GetComponent<Scenario>();
    ASSERT_TRUE(scenario);
    // The lookup works in one direction only: a GifScenario answers to Scenario, but a plain
    // Scenario must not answer to GifScenario.
    EXPECT_EQ(copy->GetComponent<GifScenario>(), nullptr);
    EXPECT_FALSE(scenario->animationPlayer);
    ASSERT_EQ(scenario->animations.size(), 2u);
    EXPECT_FALSE(scenario->animations[0].parent);
    EXPECT_EQ(scenario->animations[0].bodyClip, clips_["body"]);
    EXPECT_FALSE(scenario->animations[1].bodyClip) << "a slot that is not an object is empty";
}

TEST_F(ScenarioTest, TypesAreRegisteredWithTheirFieldNames) {
    struct Case {
        const char* type;
        std::vector<std::string> fields;
    };
    // The names are compared as vectors, so order counts as well as content. For GifScenario the
    // two fields it shares with Scenario come first, then recordCamera and charaterType.
    for (const Case& c : {Case{"Scenario", {"animationPlayer", "animations"}},
                          Case{"GifScenario", {"animationPlayer", "animations", "recordCamera", "charaterType"}},
                          Case{"PhotoEmojiScenario", {"photoEmojiAnim"}}, Case{"PhotoPoseScenario", {"bodyAnimClip"}},
                          Case{"CameraRecorder", {"recordWidth", "recordHeight"}}}) {
        const TypeInfo* info = TypeRegistry::Find(c.type);
        ASSERT_TRUE(info) << c.type;
        std::vector<std::string> names;
        info->ForEachField([&](const FieldInfo& f) { names.push_back(f.name); });
        EXPECT_EQ(names, c.fields) << c.type;
    }
    EXPECT_TRUE(TypeRegistry::Find("GifScenario")->IsA(TypeRegistry::Find("Scenario")));
}

// Covers clips at two depths: the emoji record nests its clips inside a photoEmojiAnim object,
// while the pose record holds its clip directly. Both components sit on one object and must load
// independently.
TEST_F(ScenarioTest, PhotoBoothRecordsReadTheirClips) {
    auto tmpl = SceneData::BuildTemplate(Json::parse(R"({"objects": [{"name": "emoji", "components": [
        {"type": "PhotoEmojiScenario", "fields": {"photoEmojiAnim": {"headAnimClip": {"asset": "body"}, "eyeAnimClips": [{"asset": "eye0"}]}}},
        {"type": "PhotoPoseScenario", "fields": {"bodyAnimClip": {"asset": "body2"}}}]}]})"),
                                         "emoji");
    ASSERT_TRUE(tmpl);
    GameObject* copy = Instantiate(tmpl.get());
    auto* emoji = copy->GetComponent<PhotoEmojiScenario>();
    ASSERT_TRUE(emoji);
    EXPECT_EQ(emoji->photoEmojiAnim.headAnimClip, clips_["body"]);
    ASSERT_EQ(emoji->photoEmojiAnim.eyeAnimClips.size(), 1u);
    EXPECT_EQ(emoji->photoEmojiAnim.eyeAnimClips[0], clips_["eye0"]);
    EXPECT_EQ(copy->GetComponent<PhotoPoseScenario>()->bodyAnimClip, clips_["body2"]);
}

}  // namespace

#include "platform/assets/Pack.h"

namespace {

// The sample content's GIF packs: pack path <folder>/<name> holds the template <name>, whose records the
// generators read. (The clips are separate assets of the pack; resolving them is the pack loader's job.)
TEST_F(ScenarioTest, SampleGifPacksCarryCompleteRecords) {
    // The fixture's map knows only its four test clips, so the earlier resolver has to be back
    // before a pack is loaded, or the clip checks below would get null.
    SceneData::SetAssetResolver(previous_);
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
    const std::filesystem::path root = std::filesystem::path(TAVIMO_DATA_DIR) / "content" / "gif";
    int seen = 0;
    for (const char* path : {"female/gif_female_wave", "female/gif_female_avatar_gallery", "male/gif_male_wave",
                             "male/gif_male_avatar_gallery"}) {
        SCOPED_TRACE(path);
        const std::filesystem::path file = root / path;
        // A pack that has not been built is passed over, and seen counts those that were tested,
        // so a partial set of sample content still gets checked.
        if (!std::filesystem::exists(file)) continue;
        ++seen;
        std::string why;
        auto pack = AssetPack::OpenFile(file.string(), &why);
        ASSERT_TRUE(pack) << why;
        // The last part of the path is also the template's name: female/gif_female_wave is opened
        // as a file and asked for gif_female_wave.
        auto tmpl = pack->LoadTemplate(file.filename().string(), &why);
        ASSERT_TRUE(tmpl) << why;
        GameObject* copy = Instantiate(tmpl.get());
        auto* gif = copy->GetComponent<GifScenario>();
        ASSERT_TRUE(gif);
        ASSERT_TRUE(gif->recordCamera);
        EXPECT_TRUE(gif->recordCamera->gameObject()->GetComponent<Tavimo::GIF::CameraRecorder>());
        ASSERT_FALSE(gif->animations.empty());
        EXPECT_TRUE(gif->animations[0].parent);
        // The mount point must lie under the copy's own root. A reference still pointing into the
        // template would be non-null and pass the check above, but fail here.
        EXPECT_TRUE(gif->animations[0].parent->IsChildOf(&copy->transform()));
        EXPECT_FALSE(gif->animations[0].eyeAnimations.empty());
        // Clips named by the template resolve against the template's own pack.
        EXPECT_TRUE(gif->animations[0].bodyClip);
        for (const auto& eye : gif->animations[0].eyeAnimations) EXPECT_TRUE(eye);
        // The copy uses clips from the pack, so it is destroyed before the pack is unloaded.
        DestroyImmediate(copy);
        pack->Unload(true);
    }
    // With no pack present the loop has checked nothing, so the test reports a skip instead of a
    // pass.
    if (seen == 0) GTEST_SKIP() << "no sample content built in " << root;
}

}  // namespace
