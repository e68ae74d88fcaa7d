// The other user's profile view: which template is built, where the avatar stands before and after its
// assembly, the host's height offset as text, a second profile replacing the first, and Back.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/ResourceManager.h"
#include "platform/assets/Pack.h"
#include "avatar/OtherInitAssembleCharacter.h"
#include "editor/ProfileShowTopBar.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/ui/EventSystem.h"
#include "platform/Settings.h"
#include "tests/editor/EditorFixture.h"

using namespace editortest;
using platform::Engine;
using platform::GameObject;
using Tavimo::Characters::OtherInitAssembleCharacter;
using Tavimo::UI::Setup::ProfileShowTopBar;
namespace fs = std::filesystem;

namespace {

// The whole text must be a finite number, apart from spaces around it, or the result is 0:
// "1.5abc" is not cut down to 1.5, and "nan" and "inf" are refused. "0,35" gives 0 even where the
// comma is the decimal sign. The ten texts run under both locales.
TEST(ProfileOffset, TextsParseWithAPointWhateverTheLocale) {
    struct Case {
        const char* text;
        float want;
    };
    const Case cases[] = {{"-0.35", -0.35f}, {"", 0}, {"abc", 0}, {"0,35", 0}, {" 1.5 ", 1.5f}, {"+2", 2},
                          {"1.5abc", 0}, {"nan", 0}, {"inf", 0}, {"-", 0}};
    // Supplies a comma decimal sign without needing any locale to be installed. The std::locale
    // built from it takes ownership of the facet, so the plain new below needs no delete.
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    for (bool comma : {false, true}) {
        std::locale previous = std::locale::global(comma ? std::locale(std::locale::classic(), new CommaDecimal) : std::locale::classic());
        // The C++ and C libraries keep separate locale settings, and a parser may follow either.
        // The C one can be switched only if the system has this locale; otherwise setlocale
        // returns null and the comma pass runs with the C++ facet alone.
        const char* c = comma ? std::setlocale(LC_ALL, "de_DE.UTF-8") : nullptr;
        for (const Case& k : cases) EXPECT_FLOAT_EQ(ProfileShowTopBar::ParseOffset(k.text), k.want) << k.text << (comma ? " (comma locale)" : "");
        // The checks above are EXPECT, which do not leave the loop, so both locales are put back
        // even after a failure.
        if (c) std::setlocale(LC_ALL, "C");
        std::locale::global(previous);
    }
}

// Wires a view by hand with an anchor, an indicator and both templates, so most tests here need no
// scene file. The host is a fake that replies from its answers table and records the calls made to
// it.
class ProfileViewTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        DownLoadOtherCharaterBundles::Forget();
        // The old manager state is cleared before the new component is created. The other way
        // round, the reset would hit the manager this test is about to use.
        QFrame::ResourceManager::ResetForTests();
        GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
        content = fs::path(TAVIMO_DATA_DIR) / "content";
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string();
        // The host sends the height as text, which ends up as the avatar's local y. Tests that
        // need another height replace this answer before calling showProfile.
        host.answers["_unityGetProfileCharacterOffset"] = "-0.35";
        anchor = GameObject::Create("Profile Anchor");
        indicator = GameObject::Create("DownloadImage");
        view = GameObject::Create("Top bar")->AddComponent<ProfileShowTopBar>();
        view->featureSelectionAnchor = anchor;
        view->DownloadImageObj = indicator;
        view->othermaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/OtherMaleCharacter");
        view->otherfemaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/OtherFemaleCharacter");
        Engine::Step();
    }
    void TearDown() override {
        DownLoadOtherCharaterBundles::Forget();
        EditorTest::TearDown();
        QFrame::ResourceManager::ResetForTests();
        // Packs go last, once the objects and the resource manager that may use their assets have
        // been torn down.
        platform::AssetPack::UnloadAll(true);
    }
    // Turns a stock profile into a file such as the host hands over: the JSON is read into a
    // dictionary, written out again by ProfileToJson, and its path returned for showProfile. The
    // temporary stream closes at the end of its statement, so the file is complete before the path
    // is used. A second call for the same sex overwrites the first file.
    std::string FriendFile(const std::string& sex) {
        const auto profile = Help::JsonToDictionaryWithPath((content / "profiles" / (sex + ".json")).string());
        const std::string path = (root / "user" / (sex + "_friend.json")).string();
        std::ofstream(path) << Help::ProfileToJson(profile);
        return path;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& c : host.calls) n += c.name == name;
        return n;
    }
    // Null when no avatar is current or when it lacks the component, so callers assert the result
    // first. The pointer is a raw one to the current avatar and must be fetched again after each
    // showProfile.
    OtherInitAssembleCharacter* Shown() const {
        GameObject* g = view->currCreatTf.get();
        return g ? g->GetComponent<OtherInitAssembleCharacter>() : nullptr;
    }

    fs::path content;
    GameObject* anchor = nullptr;
    GameObject* indicator = nullptr;
    ProfileShowTopBar* view = nullptr;
};

TEST_F(ProfileViewTest, TheFriendIsBuiltFromTheTemplateOfItsSexOutOfViewThenAtTheHostsHeight) {
    struct Case {
        const char* sex;
        Tavimo::Resources::Sex want;
    };
    // The view is not cleared between the passes, so the male profile also replaces a finished
    // female one.
    for (const Case& c : {Case{"female", Tavimo::Resources::Sex::female}, Case{"male", Tavimo::Resources::Sex::male}}) {
        SCOPED_TRACE(c.sex);
        view->showProfile(FriendFile(c.sex));
        auto* shown = Shown();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->MysSex, c.want);
        EXPECT_EQ(shown->transform()->parent(), &anchor->transform());
        // Read before any frame has run, so this is the position showProfile itself sets. The wait
        // below can then use y < 1 as its sign of completion, since y drops from 100 to -0.35.
        EXPECT_EQ(shown->transform()->localPosition(), (platform::Vector3{100, 100, 100})) << "out of view while assembled";
        EXPECT_FALSE(indicator->activeSelf());
        ASSERT_TRUE(Engine::StepUntil([&] { return shown->transform()->localPosition().y < 1; }, 10));
        EXPECT_NEAR(shown->transform()->localPosition().y, -0.35f, 1e-6);
        EXPECT_EQ(shown->transform()->localPosition().x, 0);
        EXPECT_EQ(shown->transform()->localPosition().z, 0);
    }
}

// Both texts parse to 0. The avatar must still be brought in from (100, 100, 100) and not be left
// out of view because the host's answer was no number.
TEST_F(ProfileViewTest, AnUnreadableOffsetPlacesTheAvatarAtHeightZero) {
    for (const char* text : {"", "abc"}) {
        host.answers["_unityGetProfileCharacterOffset"] = text;
        view->showProfile(FriendFile("male"));
        auto* shown = Shown();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(Engine::StepUntil([&] { return shown->transform()->localPosition().y < 1; }, 10)) << text;
        EXPECT_EQ(shown->transform()->localPosition(), (platform::Vector3{0, 0, 0})) << text;
    }
}

TEST_F(ProfileViewTest, TwoProfilesInARowLeaveOnlyTheSecondsAvatar) {
    view->showProfile(FriendFile("female"));
    platform::Ref<GameObject> first = view->currCreatTf;
    // No frame runs between the two calls, so the first avatar is replaced while its assembly is
    // still under way. A late step of that assembly must not bring it back.
    view->showProfile(FriendFile("male"));
    for (int i = 0; i < 8; ++i) Engine::Step();
    // The reference reads false once its object is destroyed, which a raw pointer could not show.
    EXPECT_FALSE(first);
    ASSERT_EQ(anchor->transform().childCount(), 1);
    auto* shown = Shown();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->MysSex, Tavimo::Resources::Sex::male);
    EXPECT_NEAR(shown->transform()->localPosition().y, -0.35f, 1e-6);
}

TEST_F(ProfileViewTest, BackDestroysTheAvatarMarksTheChangeAndTellsTheHost) {
    view->showProfile(FriendFile("male"));
    for (int i = 0; i < 5; ++i) Engine::Step();
    platform::Ref<GameObject> shown = view->currCreatTf;
    ASSERT_TRUE(shown);
    // Removed first, so that the 1 read below can only come from OnBack.
    platform::Settings::DeleteKey(Help::CHARATER_IS_CHANGE);
    view->OnBack();
    // Gives a destruction that waits for the frame a chance to finish before the references and
    // the child count are read.
    Engine::Step();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(view->currCreatTf);
    EXPECT_EQ(platform::Settings::GetInt(Help::CHARATER_IS_CHANGE), 1);
    EXPECT_EQ(Count("_wantToBack"), 1);
    EXPECT_EQ(anchor->transform().childCount(), 0);
}

TEST_F(ProfileViewTest, WithoutADownloadIndicatorNoAvatarIsBuilt) {
    // Clears the view's reference only; the indicator object itself still exists. The frames that
    // follow show that the avatar is not merely late.
    view->DownloadImageObj.reset();
    view->showProfile(FriendFile("male"));
    for (int i = 0; i < 3; ++i) Engine::Step();
    EXPECT_FALSE(view->currCreatTf);
    EXPECT_EQ(anchor->transform().childCount(), 0);
}

// The scene as the host drives it: showProfile to "Top bar", a drag over the rotate area, then Back.
TEST_F(ProfileViewTest, TheProfileSceneShowsTurnsAndClearsTheFriend) {
    ASSERT_TRUE(platform::SceneManager::LoadScene("Profile"));
    Engine::Step();
    Engine::Step();
    ASSERT_TRUE(GameObject::Find("Canvas/Top bar"));
    // The message is addressed by the object's bare name, while Find takes its path from the root.
    Engine::SendHostMessage("Top bar", "showProfile", FriendFile("female"));
    GameObject* sceneAnchor = GameObject::Find("Profile Anchor");
    ASSERT_TRUE(sceneAnchor);
    // The child count is tested first, so GetChild(0) is not called on an empty anchor.
    ASSERT_TRUE(Engine::StepUntil([&] {
        return sceneAnchor->transform().childCount() == 1 && sceneAnchor->transform().GetChild(0)->localPosition().y < 1;
    }, 15));
    platform::Transform* shown = sceneAnchor->transform().GetChild(0);
    EXPECT_NEAR(shown->localPosition().y, -0.35f, 1e-6);
    auto* sceneView = GameObject::Find("Canvas/Top bar")->GetComponent<ProfileShowTopBar>();
    ASSERT_TRUE(sceneView && sceneView->DownloadImageObj);
    EXPECT_FALSE(sceneView->DownloadImageObj->activeSelf()) << "the download indicator is hidden";
    ASSERT_TRUE(platform::ui::EventSystem::Drag("Canvas/Rotate Area", {120, 0}, 4));
    // This is the quaternion's y part, the sine of half the angle, not degrees: 0.1 stands for a
    // turn of about 11.5 degrees.
    EXPECT_GT(std::fabs(shown->localRotation().y), 0.1f) << "the drag turned the friend";
    // At 1/30 s a frame, 15 frames make 0.5 s, longer than the 0.3 s turn back. The rotation can
    // be compared exactly because the turn ends on the identity.
    Engine::StepFrames(15);
    EXPECT_EQ(shown->localRotation().y, 0) << "and it swung back";
    EXPECT_EQ(shown->localRotation().w, 1);
    ASSERT_TRUE(platform::ui::EventSystem::Tap("Canvas/Top bar/Back"));
    Engine::Step();
    EXPECT_EQ(sceneAnchor->transform().childCount(), 0);
    EXPECT_EQ(Count("_wantToBack"), 1);
}

// A scene needs both its name in Home's list and its JSON file in the source tree, so adding one
// without the other fails here.
TEST(ProfileScene, IsAKnownScene) {
    const auto& names = Home::SceneNames();
    EXPECT_NE(std::find(names.begin(), names.end(), std::string("Profile")), names.end());
    EXPECT_TRUE(fs::is_regular_file(fs::path(TAVIMO_SOURCE_DIR) / "scenes" / "Profile.json"));
}

}  // namespace
