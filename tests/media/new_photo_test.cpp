// The new-photo composer on the sample content: templates posed into a still (role padding, stage names,
// faults that must answer false), edit modes with confirm and roll-back, the touch controls' clamps and
// origins, the filter registry and the filter mode, and the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/ResLoader.h"
#include "assets/ResourceManager.h"
#include "avatar/Character.h"
#include "avatar/CharacterManager.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "media/FilterPresets.h"
#include "media/NewPhoto.h"
#include "media/NewPhotoControls.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/assets/ImageCodec.h"
#include "platform/assets/Pack.h"
#include "platform/gestures/Gestures.h"
#include "platform/render/CameraFilters.h"
#include "platform/ui/RectTransform.h"
#include "tests/editor/EditorFixture.h"

using namespace editortest;
using platform::Engine;
using platform::GameObject;
namespace fs = std::filesystem;

namespace {

// A small 9:16 screen keeps rendering and the pixel loops quick; sizes are written in terms of
// these constants so that they follow if the screen changes.
constexpr int kW = 90, kH = 160;

class NewPhotoTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        platform::App::SetScreenSize(kW, kH);
        // The download list and the resource manager keep static state that outlives a test's
        // objects. It is cleared before the new services are created, so nothing from an earlier
        // test is taken for already loaded.
        DownLoadOtherCharaterBundles::Forget();
        QFrame::ResourceManager::ResetForTests();
        platform::Gestures::Enable();
        platform::Input::Reset();
        auto* services = GameObject::Create("ResourceManager");
        services->AddComponent<QFrame::ResourceManager>();
        services->AddComponent<QFrame::ResLoader>();
        content = fs::path(TAVIMO_DATA_DIR) / "content";
        // Points at the bundles of the sample content, so avatar parts are found on disk. The
        // download test overrides this answer with an empty folder.
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string();
        auto* manager = GameObject::Create("CharacterManager")->AddComponent<Tavimo::Characters::CharacterManager>();
        manager->maleTemplatePrefab = platform::Resources::LoadTemplate("Characters/MaleNormalCharacter");
        manager->femaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/FemaleNormalCharacter");
        photo = GameObject::Create("NewPhoto")->AddComponent<NewPhoto>();
        // The composer template is assigned before the first step and before any request, because
        // a loaded template is shown through a copy of it.
        photo->newPhotoPrefab = platform::Resources::LoadTemplate("NewPhoto/NewPhotoComposer");
        Engine::Step();
    }
    void TearDown() override {
        platform::Input::Reset();
        DownLoadOtherCharaterBundles::Forget();
        EditorTest::TearDown();
        // The manager is reset and the packs are unloaded only after the base fixture has torn
        // down the scene, so no live object loses assets it still uses.
        QFrame::ResourceManager::ResetForTests();
        platform::AssetPack::UnloadAll(true);
    }
    // This is a folder, and the stage pack inside it carries the folder's own name:
    // picnic_stage/picnic_stage. The role packs lie next to it.
    std::string Stage() const { return (content / "newphoto" / "picnic_stage").string(); }
    std::string Profile(const std::string& sex) const { return (content / "profiles" / (sex + ".json")).string(); }
    // A null value leaves the "roles" key out altogether, while an empty array writes it as [].
    // Both inputs are tested, so the difference must be kept.
    static std::string Template(const std::string& path, int count, const QFrame::OrderedJson& roles) {
        QFrame::OrderedJson j = {{"templatePath", path}, {"roleCount", count}};
        if (!roles.is_null()) j["roles"] = roles;
        return j.dump();
    }
    // Sends a template and runs frames until the host hears the answer (or `frames` pass): "1", "0" or "".
    std::string Load(const std::string& json, int frames = 240) {
        // Counting the earlier answers first keeps an old one from being taken for the new one,
        // and it also works when the answer comes within the call itself: the loop then runs no
        // frame. A result of "" means that nothing arrived in time, which is not the same as the
        // answer "0".
        const size_t before = host.CallsOf("_unityLoadNewPhotoDone").size();
        photo->NativeSelectRoleFinish(json);
        for (int i = 0; i < frames && host.CallsOf("_unityLoadNewPhotoDone").size() == before; ++i) Engine::Step();
        const auto calls = host.CallsOf("_unityLoadNewPhotoDone");
        return calls.size() > before ? calls.back().texts[0] : "";
    }
    NewPhotoComponent* Composer() const { return photo->newPhotoComponent.get(); }
    // Reads the chain from the composer's background camera, so a template must have been loaded
    // successfully before this is called.
    std::vector<platform::CameraFilter*> Filters() const {
        return platform::CameraFilter::ChainOf(*Composer()->backGroundCamera);
    }
    fs::path content;
    NewPhoto* photo = nullptr;
};

TEST_F(NewPhotoTest, TemplateIsPosedIntoAStillAndTheStageIsGone) {
    ASSERT_EQ(Load(Template(Stage(), 2, {Profile("female"), Profile("male")})), "1");
    NewPhotoComponent* c = Composer();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject()->name(), "NewPhotoComposer");
    ASSERT_TRUE(c->imgTemplate->gameObject()->activeSelf());
    ASSERT_TRUE(c->imgTemplate->sprite && c->imgTemplate->sprite->texture);
    // The still is rendered at twice the screen, 180 x 320 pixels, but laid out at 90 x 160, so it
    // covers the screen exactly once with finer detail.
    EXPECT_EQ(c->imgTemplate->sprite->texture->width(), 2 * kW);
    EXPECT_EQ(c->imgTemplate->sprite->texture->height(), 2 * kH);
    EXPECT_EQ(c->imgTemplate->rectTransform()->sizeDelta, (platform::Vector2{float(kW), float(kH)}));
    // The still shows both avatars: covered pixels on its left and right halves.
    const auto& tex = *c->imgTemplate->sprite->texture;
    int left = 0, right = 0;
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            if (tex.GetPixel(x, y).a > 200) (x < tex.width() / 2 ? left : right)++;
    EXPECT_GT(left, 200);
    EXPECT_GT(right, 200);
    // Destroyed objects are removed at the end of a frame, so the stage and its characters can
    // only be missed after this step.
    Engine::Step();
    EXPECT_EQ(platform::Camera::main(), nullptr) << "the stage camera is destroyed with the stage";
    EXPECT_TRUE(platform::FindObjectsOfType<Tavimo::Characters::Character>().empty());
    // Right after loading, before a mode is chosen, gestures belong to the still and the
    // background stays put.
    EXPECT_TRUE(c->characterControl()->characterCanMove);
    EXPECT_FALSE(c->bgControl()->bgCanMove);
}

TEST_F(NewPhotoTest, RolesArePaddedOrCutToRoleCountAndPoseByTheirSex) {
    struct Case {
        std::string name;
        int count;
        std::vector<std::string> roles;
        std::vector<std::string> packs;  // opened role packs
        std::vector<std::string> notOpened;
    };
    // A role pack is named by slot, sex and the stage name without "stage": slot 1, female and
    // picnic_stage give 1_female_picnic_. With three slots and roles A, B, slot 3 gets A again and
    // so opens 3_female_picnic_; with one slot, B is dropped.
    const Case cases[] = {
        {"3 roles from A, B", 3, {"female", "male"}, {"1_female_picnic_", "2_male_picnic_", "3_female_picnic_"}, {"3_male_picnic_"}},
        {"1 role from A, B", 1, {"male", "female"}, {"1_male_picnic_"}, {"2_female_picnic_"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without this, packs opened by the case before would still be cached, and the checks for
        // packs that must not be open would fail.
        QFrame::ResourceManager::ClearCache(true);
        QFrame::OrderedJson roles = QFrame::OrderedJson::array();
        for (const auto& r : k.roles) roles.push_back(Profile(r));
        EXPECT_EQ(Load(Template(Stage(), k.count, roles)), "1");
        EXPECT_EQ(Composer()->loadRoleCount(), k.count);
        for (const auto& p : k.packs) EXPECT_TRUE(QFrame::ResourceManager::instance()->HasAssetBundle(p)) << p;
        for (const auto& p : k.notOpened) EXPECT_FALSE(QFrame::ResourceManager::instance()->HasAssetBundle(p)) << p;
    }
}

TEST_F(NewPhotoTest, TemplatesThatCannotBePosedAnswerFalse) {
    // A stage folder with only the first role's packs.
    const fs::path partial = root / "partial" / "picnic_stage";
    // The stage pack opens and slot 1 can be posed, so the failure comes late: two female roles
    // also need 2_female_picnic_, which is not copied. Half a group must not be reported as a
    // success.
    fs::create_directories(partial);
    fs::copy_file(content / "newphoto" / "picnic_stage" / "picnic_stage", partial / "picnic_stage");
    fs::copy_file(content / "newphoto" / "picnic_stage" / "1_female_picnic_", partial / "1_female_picnic_");
    // A stage pack without a camera: a role pack renamed.
    const fs::path blind = root / "blind" / "blind_stage";
    fs::create_directories(blind);
    // The file is a valid pack under the expected stage name, so it opens; what it holds has no
    // camera to take the picture with.
    fs::copy_file(content / "newphoto" / "picnic_stage" / "1_female_picnic_", blind / "blind_stage");
    struct Case {
        std::string name;
        std::string json;
    };
    const QFrame::OrderedJson two = {Profile("female"), Profile("female")};
    const Case cases[] = {
        {"stage name under five characters", Template((root / "pic").string(), 1, {Profile("female")})},
        {"no stage pack", Template((root / "none_stage").string(), 1, {Profile("female")})},
        {"no template path", Template("", 1, {Profile("female")})},
        {"roleCount 0", Template(Stage(), 0, {Profile("female")})},
        {"no roles", Template(Stage(), 2, nullptr)},
        {"empty roles, roleCount 2", Template(Stage(), 2, QFrame::OrderedJson::array())},
        {"second role pack missing", Template(partial.string(), 2, two)},
        {"stage without a camera", Template(blind.string(), 1, {Profile("female")})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Load(k.json), "0");
        // A few more frames give a late success the chance to arrive, which would then stand as
        // the last answer.
        for (int i = 0; i < 5; ++i) Engine::Step();
        EXPECT_EQ(host.CallsOf("_unityLoadNewPhotoDone").back().texts[0], "0") << "answered once";
    }
}

TEST_F(NewPhotoTest, ARoleWhoseDownloadFailsAnswersFalse) {
    // A friend whose haircut lies on a server that is not there, with an empty bundle folder.
    host.answers["_getCurrentFeatureSaveBundleFolder"] = (root / "bundle").string();
    auto profile = Help::JsonToDictionaryWithPath(Profile("male"));
    profile["malehaircut"] = "http://nowhere.test/h?platform=ios,http://nowhere.test/h,m_hair_missing";
    const std::string path = (root / "user" / "friend.json").string();
    // The stream is a temporary and closes at the end of the statement, so the profile is complete
    // before the template refers to it.
    std::ofstream(path) << Help::ProfileToJson(profile);
    fake->Answer("http://nowhere.test/h", platform::FakeHttpAnswer::Status(404, "missing", ""));
    // 600 frames instead of the usual 240, since the failed download has to run its course before
    // the answer is sent.
    EXPECT_EQ(Load(Template(Stage(), 1, {path}), 600), "0");
}

TEST_F(NewPhotoTest, ModesMoveOnlyTheirOwnLayer) {
    ASSERT_EQ(Load(Template(Stage(), 1, {Profile("female")})), "1");
    NewPhotoComponent* c = Composer();
    // The background needs a picture of its own here, so that the layer is in use when the
    // gestures are tried on it.
    c->NativeSetPhotoDress(QFrame::OrderedJson{{"imagePath", (content / "newphoto" / "backgrounds" / "meadow.png").string()}, {"imageType", 2}}.dump());
    Engine::Step();
    auto* bg = &c->backGround->gameObject()->transform();
    auto* still = &c->imgTemplate->gameObject()->transform();
    auto pinch = [](float d) {
        platform::Gesture g;
        g.deltaPinch = d;
        g.touchCount = 2;
        platform::Gestures::On_Pinch.Invoke(g);
    };
    auto twist = [](float a) {
        platform::Gesture g;
        g.twistAngle = a;
        g.touchCount = 2;
        platform::Gestures::On_Twist.Invoke(g);
    };
    struct Case {
        std::string name, mode;
        bool bgMoves, stillMoves;
    };
    // The first row sends no mode at all and checks the state after loading. The filter mode locks
    // both layers, so a gesture made while choosing a filter changes nothing.
    const Case cases[] = {{"loaded", "", false, true}, {"background", "1", true, false}, {"frame", "2", false, true}, {"filter", "3", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (!k.mode.empty()) c->NativeSelectHandleType(k.mode);
        // Confirmed changes stay, and the still is moved by two of the cases. The values are
        // therefore taken fresh each time and only the differences are compared.
        const float bgBefore = bg->localScale().x, stillBefore = still->localScale().x;
        const float bgTurn = bg->localEulerAngles().z, stillTurn = still->localEulerAngles().z;
        pinch(400);
        twist(30);
        EXPECT_NEAR(bg->localScale().x - bgBefore, k.bgMoves ? 0.5f : 0, 1e-4);
        EXPECT_NEAR(still->localScale().x - stillBefore, k.stillMoves ? 0.5f : 0, 1e-4);
        // Angles are read back within a full turn, so a plain difference could jump by 360. The
        // remainder folds it back: from 350 to 5 degrees is -345, which becomes 15.
        EXPECT_NEAR(std::remainder(bg->localEulerAngles().z - bgTurn, 360.0f), k.bgMoves ? 15 : 0, 1e-3);
        EXPECT_NEAR(std::remainder(still->localEulerAngles().z - stillTurn, 360.0f), k.stillMoves ? 15 : 0, 1e-3);
        // Confirming closes the mode, so nothing is left to be rolled back when the next case
        // selects its own.
        c->NativeConfirmHandle();
    }
}

TEST_F(NewPhotoTest, CancelRollsBackEachModeToItsLastConfirm) {
    ASSERT_EQ(Load(Template(Stage(), 1, {Profile("female")})), "1");
    NewPhotoComponent* c = Composer();
    const std::string meadow = (content / "newphoto" / "backgrounds" / "meadow.png").string();
    const std::string sunset = (content / "newphoto" / "backgrounds" / "sunset.png").string();
    const std::string frame = (content / "newphoto" / "frames" / "stars.png").string();
    // Background: confirmed meadow, then a cancelled sunset in red comes back as the meadow on the checker.
    c->NativeSelectHandleType("1");
    c->NativeSetPhotoDress(QFrame::OrderedJson{{"imagePath", meadow}, {"imageType", 2}}.dump());
    c->NativeConfirmHandle();
    // Kept for comparison: the roll-back must bring back this very sprite, not merely show some
    // picture.
    auto meadowSprite = c->backGround->sprite;
    c->NativeSelectHandleType("1");
    c->NativeSetPhotoDressColor(QFrame::OrderedJson{{"colorStr", "RGBA(1.000, 0.000, 0.000, 1.000)"}, {"imageType", 1}}.dump());
    // A plain colour takes the place of both the checker and the picture, so the picture's object
    // is switched off. The cancel has to undo this as well as the sunset chosen after it.
    EXPECT_FALSE(c->isAlphaBg);
    EXPECT_FALSE(c->backGround->gameObject()->activeSelf());
    c->NativeSetPhotoDress(QFrame::OrderedJson{{"imagePath", sunset}, {"imageType", 2}}.dump());
    // 500 x 500 on a 90 x 160 screen is never shrunk.
    EXPECT_EQ(c->backGround->rectTransform()->sizeDelta, (platform::Vector2{500, 500}));
    // One cancel undoes both edits made since the mode was selected, the colour and the picture,
    // and goes back to the confirmed state instead of one step.
    c->NativeCancleHandle();
    EXPECT_EQ(c->backGround->sprite, meadowSprite);
    EXPECT_TRUE(c->backGround->gameObject()->activeSelf());
    EXPECT_TRUE(c->isAlphaBg);
    EXPECT_EQ(c->alphaBackgound->sprite, c->alphaSprite);
    // Frame: a cancelled frame leaves none, and the still goes back to where the mode began.
    auto* still = c->imgTemplate->rectTransform();
    // Taken before the mode is selected, because that is the position the cancel must restore.
    const platform::Vector2 at = still->anchoredPosition;
    c->NativeSelectHandleType("2");
    Engine::Step();  // the still's control starts listening
    platform::Input::SetTouches({{7, {40, 40}, {}, platform::TouchPhase::Began}});
    Engine::Step();
    // From (40, 40) to (60, 70) the finger travels (20, 30), and the still must follow by the same
    // amount, or the roll-back below would have nothing to prove.
    platform::Input::SetTouches({{7, {60, 70}, {}, platform::TouchPhase::Moved}});
    Engine::Step();
    EXPECT_NEAR(still->anchoredPosition.x - at.x, 20, 1e-3);
    EXPECT_NEAR(still->anchoredPosition.y - at.y, 30, 1e-3);
    platform::Input::SetTouches({{7, {60, 70}, {}, platform::TouchPhase::Ended}});
    Engine::Step();
    // Clears the ended touch without a step, so the next frame that runs sees no finger.
    platform::Input::SetTouches({});
    c->NativeSetPhotoDress(QFrame::OrderedJson{{"imagePath", frame}, {"imageType", 3}}.dump());
    EXPECT_TRUE(c->frameBackground->gameObject()->activeSelf());
    c->NativeCancleHandle();
    // No frame was confirmed earlier, so rolling back means hiding the layer again.
    EXPECT_FALSE(c->frameBackground->gameObject()->activeSelf());
    EXPECT_EQ(still->anchoredPosition, at);
}

TEST_F(NewPhotoTest, AConfirmedFrameStopsRefits) {
    ASSERT_EQ(Load(Template(Stage(), 1, {Profile("female")})), "1");
    NewPhotoComponent* c = Composer();
    c->NativeSetPhotoDress(QFrame::OrderedJson{{"imagePath", (content / "newphoto" / "backgrounds" / "sunset.png").string()}, {"imageType", 2}}.dump());
    auto* rt = c->backGround->rectTransform();
    // Set by hand to something smaller than the screen, so that a refit is visible. On 900 x 1600
    // the larger ratio wins: 1600 / 100 = 16, giving 1600 x 1600.
    rt->sizeDelta = {100, 100};
    platform::App::SetScreenSize(kW * 10, kH * 10);
    c->NativeChangeScreenSize("x");
    EXPECT_EQ(rt->sizeDelta, (platform::Vector2{1600, 1600})) << "refitted before a frame is confirmed";
    c->NativeSelectHandleType("2");
    // Confirming the frame mode is what stops the refits; no frame picture has been chosen at this
    // point. Without the new 100 x 100 set below, a skipped refit could not be told from a
    // repeated one.
    c->NativeConfirmHandle();
    rt->sizeDelta = {100, 100};
    c->NativeChangeScreenSize("x");
    EXPECT_EQ(rt->sizeDelta, (platform::Vector2{100, 100}));
}

TEST_F(NewPhotoTest, FilterRegistryKeepsOneFilterAndFindsOnlyItsNames) {
    ASSERT_EQ(Load(Template(Stage(), 1, {Profile("female")})), "1");
    photo->AddEffectWithName("PhotoFilters.InsInkwell");
    ASSERT_EQ(Filters().size(), 1u);
    EXPECT_NE(dynamic_cast<PhotoFilters::InsInkwell*>(Filters()[0]), nullptr);
    // No frame is stepped between the two requests, so the old filter must leave the chain at once
    // instead of at the end of the frame.
    photo->AddEffectWithName("PhotoFilters.LoFiPaletteFinlalA");
    ASSERT_EQ(Filters().size(), 1u);
    auto* lofi = dynamic_cast<platform::LoFiPaletteFilter*>(Filters()[0]);
    ASSERT_NE(lofi, nullptr);
    EXPECT_EQ(lofi->Palette, platform::LoFiPalette::PavanzA) << "the kit's default until the preset starts";
    EXPECT_EQ(lofi->PixelSize, 128);
    // The preset writes its palette when it starts, which takes a frame; until then the values of
    // its base class are visible.
    Engine::Step();
    EXPECT_EQ(lofi->Palette, platform::LoFiPalette::FinlalA);
    // Names that are not in the registry add nothing, whatever type they name.
    for (const std::string name : {"InsInkwell", "platform.FastVintageFilter", "NewPhoto", "Camera", "NewPhotoComponent", "PhotoFilters.Nope"}) {
        // An unknown name still removes the current filter: the first one in the list takes the
        // palette filter away. Real type names such as "Camera" are included because a lookup over
        // all types, instead of the registry, would create them.
        photo->AddEffectWithName(name);
        EXPECT_TRUE(Filters().empty()) << name;
        // Counts everything on the camera's object, not only filters, so a component of another
        // kind added by mistake would be noticed too.
        EXPECT_EQ(Composer()->backGroundCamera->gameObject()->GetComponents<platform::Component>().size(), 2u) << name;
    }
    photo->AddEffectWithName("PhotoFilters.InsHefe");
    EXPECT_EQ(Filters().size(), 1u);
    photo->AddEffectWithName("");
    EXPECT_TRUE(Filters().empty());
    // The same name twice changes nothing the second time.
    photo->AddEffectWithName("PhotoFilters.InsHefe");
    photo->AddEffectWithName("PhotoFilters.InsHefe");
    EXPECT_EQ(Filters().size(), 1u);
}

TEST_F(NewPhotoTest, CancelledFilterModeRestoresTheLastConfirmedFilter) {
    ASSERT_EQ(Load(Template(Stage(), 1, {Profile("female")})), "1");
    NewPhotoComponent* c = Composer();
    // Gives the first filter of the chain a short name. It does not notice a second one, which is
    // why the chain's size is checked separately at the end.
    auto only = [this]() -> std::string {
        auto f = Filters();
        if (f.empty()) return "";
        if (dynamic_cast<PhotoFilters::InsInkwell*>(f[0])) return "Inkwell";
        if (dynamic_cast<PhotoFilters::InsHefe*>(f[0])) return "Hefe";
        return "other";
    };
    c->NativeSelectHandleType("3");
    photo->AddEffectWithName("PhotoFilters.InsInkwell");
    photo->AddEffectWithName("PhotoFilters.InsHefe");
    // Two filters were tried in the same mode. The cancel must go back to the last confirmed
    // state, here none, and not to the filter tried before.
    c->NativeCancleHandle();
    EXPECT_EQ(only(), "") << "nothing was confirmed";
    c->NativeSelectHandleType("3");
    photo->AddEffectWithName("PhotoFilters.InsInkwell");
    c->NativeConfirmHandle();
    c->NativeSelectHandleType("3");
    photo->AddEffectWithName("PhotoFilters.InsHefe");
    EXPECT_EQ(only(), "Hefe");
    // The confirmed Inkwell was replaced during the mode, so it has to be created again; the size
    // check below makes sure that Hefe did not stay beside it.
    c->NativeCancleHandle();
    EXPECT_EQ(only(), "Inkwell");
    EXPECT_EQ(Filters().size(), 1u);
}

TEST_F(NewPhotoTest, ANewTemplateForgetsTheFilterSoTheSameNameAppliesAgain) {
    ASSERT_EQ(Load(Template(Stage(), 1, {Profile("female")})), "1");
    photo->AddEffectWithName("PhotoFilters.InsInkwell");
    ASSERT_EQ(Filters().size(), 1u);
    ASSERT_EQ(Load(Template(Stage(), 1, {Profile("male")})), "1");
    EXPECT_TRUE(Filters().empty());
    // A repeated name is ignored. If the composer's new camera started empty while the old name
    // was still remembered, this request would be skipped and the picture would stay unfiltered.
    photo->AddEffectWithName("PhotoFilters.InsInkwell");
    EXPECT_EQ(Filters().size(), 1u);
}

TEST_F(NewPhotoTest, SaveWritesTheScreenOrAnswersEmpty) {
    ASSERT_EQ(Load(Template(Stage(), 1, {Profile("female")})), "1");
    NewPhotoComponent* c = Composer();
    // Transparent background: the checker is left out of the file.
    c->NativeSetPhotoDressColor(QFrame::OrderedJson{{"colorStr", ""}, {"imageType", 1}}.dump());
    const std::string good = (root / "data" / "photo.png").string();
    // Creates a plain file. Using it as a folder in one of the paths below makes the write fail
    // for any user, which removing permissions would not.
    Touch("user/blocker");
    struct Case {
        std::string name, path, answer;
    };
    const Case cases[] = {{"writable", good, good},
                          {"under a file", (root / "user" / "blocker" / "photo.png").string(), ""},
                          {"a folder", (root / "data").string(), ""},
                          {"empty", "", ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case must add exactly one answer, so the count is taken before the save and the
        // wait ends with the first new call.
        const size_t before = host.CallsOf("_unityNewPhotoSaveDone").size();
        c->NativeShare(k.path);
        for (int i = 0; i < 10 && host.CallsOf("_unityNewPhotoSaveDone").size() == before; ++i) Engine::Step();
        ASSERT_EQ(host.CallsOf("_unityNewPhotoSaveDone").size(), before + 1);
        EXPECT_EQ(host.CallsOf("_unityNewPhotoSaveDone").back().texts[0], k.answer);
        // The checker's alpha is lowered only for the shot. It has to return on the failing paths
        // as well, or the screen would stay without it after a refused save.
        EXPECT_EQ(c->alphaBackgound->color.a, 1) << "the checker is back after the save";
    }
    std::ifstream in(good, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    platform::DecodedImage img;
    ASSERT_TRUE(platform::DecodeImage(bytes, img));
    // The file has the size of the screen, not the doubled size of the still.
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    const auto& rgba = img.rgba;
    int clear = 0, covered = 0;
    // Starts at 3 and moves by 4 to visit only the alpha bytes of the RGBA data. Anything not
    // fully clear counts as covered, soft edges included.
    for (size_t i = 3; i < rgba.size(); i += 4) (rgba[i] == 0 ? clear : covered)++;
    // A quarter of the screen is 90 x 160 / 4 = 3600 pixels, far more than gaps within the figure
    // could supply.
    EXPECT_GT(clear, kW * kH / 4) << "the checker is gone: the background is transparent";
    EXPECT_GT(covered, 100) << "the avatar is there";
}

TEST_F(NewPhotoTest, SceneIsKnownAndHoldsTheComposerHarness) {
    const auto& names = Home::SceneNames();
    ASSERT_NE(std::find(names.begin(), names.end(), std::string("New Photo")), names.end());
    ASSERT_TRUE(platform::SceneManager::LoadScene("New Photo"));
    // Gives the scene's objects a few frames to start before they are looked up.
    for (int i = 0; i < 5; ++i) Engine::Step();
    GameObject* np = GameObject::Find("NewPhoto");
    ASSERT_NE(np, nullptr);
    EXPECT_TRUE(np->GetComponent<NewPhoto>()->newPhotoPrefab);
    // The fixture does not create an effect controller, so this one can only come from the loaded
    // scene.
    EXPECT_NE(platform::FindObjectOfType<EffectController>(), nullptr);
    EXPECT_NE(platform::FindObjectOfType<Tavimo::Characters::CharacterManager>(), nullptr);
}

}  // namespace

namespace {

TEST_F(NewPhotoTest, CoverFitEnlargesOnlyWhatIsSmallerThanTheScreen) {
    ASSERT_EQ(Load(Template(Stage(), 1, {Profile("female")})), "1");
    NewPhotoComponent* c = Composer();
    struct Case {
        std::string name;
        int screenW, screenH;
        platform::Vector2 size, want;
    };
    // The factor is the larger of the two ratios. For 500 x 500 they are 2.16 and 3.84, giving
    // 1920 x 1920; for 2000 x 1000 they are 0.54 and 1.92, giving 3840 x 1920. A factor of 1 or
    // less leaves the size alone, as for 1200 x 2400.
    const Case cases[] = {
        {"500 square on 1080 x 1920", 1080, 1920, {500, 500}, {1920, 1920}},
        {"wide and short", 1080, 1920, {2000, 1000}, {3840, 1920}},
        {"larger than the screen", 1080, 1920, {1200, 2400}, {1200, 2400}},
        {"exactly the screen", 90, 160, {90, 160}, {90, 160}},
    };
    auto* rt = c->backGround->rectTransform();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        platform::App::SetScreenSize(k.screenW, k.screenH);
        // The size is overwritten each time, since the fit works from the current size and would
        // otherwise build on the case before.
        rt->sizeDelta = k.size;
        c->ChangeBackgroundSize(c->backGround.get());
        EXPECT_NEAR(rt->sizeDelta.x, k.want.x, 0.01);
        EXPECT_NEAR(rt->sizeDelta.y, k.want.y, 0.01);
    }
    // Any other layer is scaled instead of resized.
    platform::App::SetScreenSize(180, 320);
    c->ChangeBackgroundSize(c->alphaBackgound.get());
    EXPECT_FLOAT_EQ(c->alphaBackgound->transform()->localScale().x, 1.0f) << "the bottom layer stretches with the screen";
    auto* frame = c->frameBackground->rectTransform();
    // With both anchors in one point, sizeDelta is the layer's real size. With stretched anchors
    // it would only be the difference to the parent, and the ratio below would be wrong.
    frame->anchorMin = frame->anchorMax = {0.5f, 0.5f};
    frame->sizeDelta = {90, 100};
    c->ChangeBackgroundSize(c->frameBackground.get());
    // The ratios are 180 / 90 = 2 and 320 / 100 = 3.2; the larger one becomes the scale, while the
    // size stays 90 x 100.
    EXPECT_FLOAT_EQ(c->frameBackground->transform()->localScale().x, 3.2f);
    EXPECT_EQ(frame->sizeDelta, (platform::Vector2{90, 100}));
}

TEST_F(NewPhotoTest, DeveloperKeysPutTheirEffectsOnTheMainCamera) {
    GameObject* camObject = GameObject::Create("Main Camera");
    // The effects are looked for on the main camera, which is found by this tag.
    camObject->SetTag("MainCamera");
    camObject->AddComponent<platform::Camera>();
    auto* controller = GameObject::Create("EffectController")->AddComponent<EffectController>();
    Engine::Step();
    struct Case {
        platform::KeyCode key;
        std::string want;  // the filter left on the camera, "" for none
    };
    // The order matters: each key must replace the effect of the one before, and C comes last
    // because it has to find something to clear.
    const Case cases[] = {{platform::KeyCode::O, "bloom"}, {platform::KeyCode::I, "comic"}, {platform::KeyCode::H, "FinlalA"},
                          {platform::KeyCode::C, ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.want);
        platform::Input::SetKey(k.key, true);
        Engine::Step();
        // The key is released and another frame run, so that the next one counts as a new press.
        // The palette preset also needs this second frame to start and set its palette.
        platform::Input::SetKey(k.key, false);
        Engine::Step();
        const auto chain = platform::CameraFilter::ChainOf(*camObject->GetComponent<platform::Camera>());
        if (k.want.empty()) {
            EXPECT_TRUE(chain.empty());
            continue;
        }
        ASSERT_EQ(chain.size(), 1u);
        if (k.want == "bloom") {
            EXPECT_NE(dynamic_cast<platform::BloomFilter*>(chain[0]), nullptr);
        }
        if (k.want == "comic") {
            EXPECT_NE(dynamic_cast<platform::ComicBookFilter*>(chain[0]), nullptr);
        }
        if (k.want == "FinlalA") {
            auto* lofi = dynamic_cast<PhotoFilters::LoFiPaletteFinlalA*>(chain[0]);
            ASSERT_NE(lofi, nullptr);
            EXPECT_EQ(lofi->Palette, platform::LoFiPalette::FinlalA);
        }
    }
    // GetGifData is a component type but not a filter, so its name must be refused: it may neither
    // join the chain nor end up on the camera's object.
    controller->AddEffectWithName("GetGifData");
    EXPECT_TRUE(platform::CameraFilter::ChainOf(*camObject->GetComponent<platform::Camera>()).empty());
    EXPECT_EQ(camObject->GetComponent<GetGifData>(), nullptr);
}

}  // namespace
