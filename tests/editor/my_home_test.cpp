// The My Home screen as shipped (its scene file, the sample avatars, backdrops, entrances and action packs):
// theme texts, entrance timings on the fixed clock, the animation switch, the status query, the tap rule and
// its lock, the action folder, and the two sound behaviours: one avatar per creation, idle after a bad pack.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "assets/AssetUtils.h"
#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/ResourceManager.h"
#include "avatar/Character.h"
#include "avatar/CharacterManager.h"
#include "editor/AvatarRotaters.h"
#include "editor/HomeSpineAnimCtl.h"
#include "editor/PlayMyHomeAction.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/Path.h"
#include "media/Scenario.h"
#include "platform/Resources.h"
#include "platform/anim2d/SkeletonAnimation2D.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/assets/Pack.h"
#include "platform/physics/Collider.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Camera.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/ZipMaker.h"

namespace {

namespace fs = std::filesystem;
using platform::Engine;
using platform::GameObject;
using platform::Vector2;
using Tavimo::Characters::Character;

// Tap rule, theme and suffix rules on their own.
TEST(MyHomeRules, ThemeTextsAndTheEditorsSuffixRule) {
    struct Case {
        const char* theme;
        bool day;    // the home screen: exactly "0"
        bool light;  // the editor: ends in "1"
    };
    // Neither rule trims or parses the text. "01" ends in "1", so it is light in the editor, yet
    // it is not exactly "0", so the home screen does not take it for day. "1 " and " 0" fail both
    // rules because of the space, and so does the empty text.
    const Case cases[] = {{"0", true, false}, {"1", false, true}, {"", false, false}, {"00", false, false}, {" 0", false, false},
                          {"2", false, false}, {"01", false, true}, {"11", false, true}, {"10", false, false}, {"1 ", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(HomeSpineAnimCtl::IsDay(c.theme), c.day) << "'" << c.theme << "'";
        EXPECT_EQ(ThemeController::IsLight(c.theme), c.light) << "'" << c.theme << "'";
    }
}

// What the screen takes from the sample content: backdrops with their tracks, the entrance and idle scenarios,
// the action packs, and the collider the tap rule picks on the manager's templates.
class MyHomeContentTest : public editortest::EditorTest {};

TEST_F(MyHomeContentTest, TheScreensContentIsThereInItsShape) {
    // Both backdrops must carry both pairs of tracks, although the theme test further down sees
    // Day play only the pair ending in 2 and Night only the plain pair.
    for (const char* b : {"Day", "Night"}) {
        auto data = platform::anim2d::SkeletonData::Load(std::string("MyHome/Backdrops/") + b);
        ASSERT_TRUE(data) << b;
        for (const char* track : {"chuchang", "xuhuan", "chuchang2", "xuhuan2"}) EXPECT_TRUE(data->FindAnimation(track)) << b << " " << track;
        EXPECT_GT(data->FindAnimation("chuchang2")->duration, 0) << b;
    }
    ASSERT_TRUE(platform::anim2d::SkeletonData::Load("MyHome/Backdrops/Light"));
    for (const char* path : {HomeSpineAnimCtl::FemaleDayTemplate, HomeSpineAnimCtl::MaleDayTemplate, HomeSpineAnimCtl::FemaleNightTemplate,
                             HomeSpineAnimCtl::MaleNightTemplate, "MyHomeAnimation/FemaleDefaultAnimation", "MyHomeAnimation/MaleDefaultAnimation"}) {
        auto tpl = platform::Resources::LoadTemplate(path);
        ASSERT_TRUE(tpl) << path;
        auto* scenario = tpl->GetComponent<Tavimo::Resources::Scenario>();
        ASSERT_TRUE(scenario && !scenario->animations.empty() && scenario->animations[0].bodyClip) << path;
        // The path itself gives the expected answer: the two "Default" templates must start with a
        // breathing clip and the four entrance templates must not. The Breathing helper below
        // tells idle from entrance by that word alone, so an entrance clip named that way would
        // pass for idling.
        const bool idle = std::string(path).find("Default") != std::string::npos;
        EXPECT_EQ(scenario->animations[0].bodyClip->name.find("breathing") != std::string::npos, idle) << path;
    }
    // The pack loads below go through ResourceManager::instance(), so an object carrying the
    // component has to be there first.
    GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
    const fs::path folder = fs::path(TAVIMO_DATA_DIR) / "content" / "homeaction";
    const auto listed = PlayMyHomeAction::ListFiles(folder.string());
    ASSERT_EQ(listed.size(), 3u);
    for (const std::string& pack : listed) {
        // The asset is asked for by a name taken from the pack's own file name. A pack that was
        // renamed without changing its index therefore fails to load, which a tap test below
        // relies on.
        auto tpl = QFrame::ResourceManager::instance()->LoadAsset<GameObject>(pack, QFrame::Path::GetFileName(pack, true));
        ASSERT_TRUE(tpl) << pack;
        EXPECT_TRUE(tpl->GetComponent<Tavimo::Resources::Scenario>()) << pack;
    }
    for (const char* t : {"Characters/FemaleNormalCharacter", "Characters/MaleNormalCharacter"}) {
        auto tpl = platform::Resources::LoadTemplate(t);
        ASSERT_TRUE(tpl) << t;
        // The tap rule looks at the name of the object whose collider was hit. The collider must
        // sit on the root, and the root's name must hold "Character" with that capital, or taps on
        // the avatar would be ignored.
        EXPECT_TRUE(tpl->GetComponent<platform::BoxCollider>()) << t << ": the tap's collider sits on the root";
        EXPECT_NE(tpl->name().find("Character"), std::string::npos);
    }
    // The manager and the loaded packs are global, so they are cleared here by hand; this test
    // uses the plain EditorTest fixture, without the tear-down of MyHomeTest.
    QFrame::ResourceManager::ResetForTests();
    platform::AssetPack::UnloadAll(true);
}

// Stands in for the device around the screen: host answers, profile, pack folders, screen size and
// scenes. SetUp gives a female avatar, the day theme and entrances switched on. A test that wants
// something else changes the answers or the profile before it calls Load, then Built, and then
// drives the clock frame by frame.
class MyHomeTest : public editortest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        DownLoadOtherCharaterBundles::Forget();
        QFrame::ResourceManager::ResetForTests();
        GameObject* packs = GameObject::Create("ResourceManager");
        packs->AddComponent<QFrame::ResourceManager>();
        platform::DontDestroyOnLoad(packs);  // it lives on "Home", which outlasts the screen
        content = fs::path(TAVIMO_DATA_DIR) / "content";
        // The pack folder is named twice, in the host's answer and in the search path. A test that
        // moves the folder has to change both, as the download test does.
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string();
        QFrame::AssetUtils::ClearSearchPath();
        QFrame::AssetUtils::AddSearchPath((content / "bundles").string() + "/?", false);
        // The action folder starts empty, so a tap plays nothing until a test calls AddAction.
        // Loading the screen with it empty also logs one error, which the empty-folder test
        // counts.
        actions = root / "actions";
        fs::create_directories(actions);
        host.answers["_getHomeActionPath"] = actions.string();
        host.answers["_getThemeStatus"] = "0";
        host.answers["_getAnimationPlayStatus"] = "1";
        UseProfile("female");
        platform::App::SetScreenSize(720, 1280);
        platform::Random::InitState(7);
        platform::Input::Reset();
        platform::SceneManager::RegisterScene(Home::SCENE_MY_HOME, (fs::path(TAVIMO_DATA_DIR) / "scenes" / "My Home.json").string());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the scene is registered and loaded.
        std::ofstream(root / "empty.json") << R"({"objects": []})";
        platform::SceneManager::RegisterScene(Home::SCENE_HOME, (root / "empty.json").string());
    }
    // Touches, download records, search paths, the resource manager and loaded packs all outlive a
    // single test. What is left in them would change the next one, so each is reset here as well
    // as before use.
    void TearDown() override {
        platform::Input::Reset();
        DownLoadOtherCharaterBundles::Forget();
        QFrame::AssetUtils::ClearSearchPath();
        EditorTest::TearDown();
        QFrame::ResourceManager::ResetForTests();
        platform::AssetPack::UnloadAll(true);
    }
    // Overwriting is needed because SetUp has already put the female profile in place when a test
    // asks for another. The argument is the file's stem, so "male" copies male.json over the
    // user's file.
    void UseProfile(const std::string& sex) { fs::copy_file(content / "profiles" / (sex + ".json"), UserJson(), fs::copy_options::overwrite_existing); }
    void AddAction(const std::string& name) { fs::copy_file(content / "homeaction" / name, actions / name, fs::copy_options::overwrite_existing); }

    // Loads the scene as the app does and returns its controller.
    HomeSpineAnimCtl* Load() {
        // EXPECT is used because gtest's ASSERT macros cannot return from a function that yields a
        // value. A failed load can therefore return null, and callers check for it. The scene owns
        // the controller, so the pointer is dead once another scene is loaded.
        EXPECT_TRUE(platform::SceneManager::LoadScene(Home::SCENE_MY_HOME));
        Engine::Step();
        auto* ctl = platform::FindObjectOfType<HomeSpineAnimCtl>();
        EXPECT_TRUE(ctl);
        return ctl;
    }
    // Steps until the avatar has been assembled and handed to the action player.
    Character* Built(HomeSpineAnimCtl* ctl) {
        // The action player receiving its character is the sign that assembly is over; ctl->user
        // alone is not waited for. After 120 steps without it the expectation fails and whatever
        // ctl->user holds is returned, so callers assert on the result. ctl itself must not be
        // null.
        auto* action = platform::FindObjectOfType<PlayMyHomeAction>();
        EXPECT_TRUE(Engine::StepUntil([&] { return action && action->_currentCharacter; }, 120)) << "the avatar was never built";
        return ctl->user.get();
    }
    // Any missing link, from the avatar down to the clip, gives an empty name. The helper can thus
    // be polled in StepUntil while the avatar is still being put together or is between clips.
    static std::string BodyClip(Character* c) {
        auto* anim = c && c->animationPlayer ? c->animationPlayer->mBodyAnimation.get() : nullptr;
        return anim && anim->clip ? anim->clip->name : "";
    }
    static bool Breathing(Character* c) { return BodyClip(c).find("breathing") != std::string::npos; }
    Vector2 ScreenOf(Character* c) {
        auto* cam = platform::Camera::main();
        // Aims 0.6 units above the avatar's root, so that the ray meets its body and not the point
        // at its feet. The depth in z is dropped, since a touch needs only x and y.
        const platform::Vector3 p = cam->WorldToScreenPoint(c->transform()->position() + platform::Vector3{0, 0.6f, 0});
        return {p.x, p.y};
    }
    // One finger down at `at` for a frame and up at `release` the next, then a frame without touches.
    void Tap(Vector2 at, Vector2 release) {
        // Each phase gets a frame of its own, because the screen reads touches once per step and
        // must see the press before the release. The distance between the two points is what the
        // five-pixel rule measures.
        platform::Touch t;
        t.position = at;
        t.phase = platform::TouchPhase::Began;
        platform::Input::SetTouches({t});
        Engine::Step();
        t.position = release;
        t.phase = platform::TouchPhase::Ended;
        platform::Input::SetTouches({t});
        Engine::Step();
        // Without clearing the list the ended touch would still be there in the next frame and
        // could count as a second tap.
        platform::Input::SetTouches({});
        Engine::Step();
    }
    void Tap(Vector2 at) { Tap(at, at); }
    // Waits on the engine's clock and not on real time: 1.1 s at 1/30 s per frame is about 33
    // steps, however fast they run. The step limit only keeps a clock that stands still from
    // looping for ever.
    void RunSeconds(double s) {
        const double until = platform::Time::time() + s;
        Engine::StepUntil([&] { return platform::Time::time() >= until; }, 10000);
    }
    // Counts log lines since the log was last cleared, so tests compare the count before and after
    // a tap instead of expecting an absolute number.
    int Actions() const { return log.Count("play action index:"); }
    // Keeps one entry per callback in call order. A callback without text becomes an empty entry,
    // so that it still shows up in the count.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> out;
        for (const auto& c : host.CallsOf("_unityCharacterAnimationStatusCallback")) out.push_back(c.texts.empty() ? "" : c.texts[0]);
        return out;
    }

    fs::path content, actions;
};

TEST_F(MyHomeTest, TheAvatarShowsAfterTheThemesWaitOnTheFixedClockThenIdles) {
    struct Case {
        const char* sex;
        const char* theme;
        double wait;
        const char* entrance;  // the backdrop's once track
        const char* loop;
        const char* clip;      // the avatar's entrance body clip
    };
    // Everything but exactly "0" gets the night backdrop and clips, also an unknown text such as
    // "night". The empty theme differs from the others only in its wait, 1.0 s instead of 0.77 s.
    const Case cases[] = {{"female", "0", 1.7, "chuchang2", "xuhuan2", "FemaleDayAnimation_body"},
                          {"male", "0", 1.7, "chuchang2", "xuhuan2", "MaleDayAnimation_body"},
                          {"female", "1", 0.77, "chuchang", "xuhuan", "FemaleNightAnimation_body"},
                          {"male", "", 1.0, "chuchang", "xuhuan", "MaleNightAnimation_body"},
                          {"female", "night", 0.77, "chuchang", "xuhuan", "FemaleNightAnimation_body"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sex) + " theme '" + c.theme + "'");
        UseProfile(c.sex);
        host.answers["_getThemeStatus"] = c.theme;
        HomeSpineAnimCtl* ctl = Load();
        ASSERT_TRUE(ctl);
        Character* user = Built(ctl);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->CharacterSex, std::string(c.sex) == "female" ? Tavimo::Resources::Sex::female : Tavimo::Resources::Sex::male);
        // The wait is measured from the frame in which the finished avatar was handed over, not
        // from the scene's load, since assembling it takes a varying number of frames.
        const double hiddenAt = platform::Time::time();
        EXPECT_FALSE(user->gameObject()->activeSelf()) << "hidden through the backdrop's entrance";
        const bool day = std::string(c.theme) == "0";
        EXPECT_EQ(ctl->baitiansa->gameObject()->activeSelf(), day);
        EXPECT_EQ(ctl->lightsa->gameObject()->activeSelf(), day);
        EXPECT_EQ(ctl->yejiansa->gameObject()->activeSelf(), !day);
        auto* backdrop = day ? ctl->baitiansa.get() : ctl->yejiansa.get();
        ASSERT_TRUE(backdrop->GetCurrent(0));
        EXPECT_EQ(backdrop->GetCurrent(0)->animationName, c.entrance);
        EXPECT_FALSE(backdrop->GetCurrent(0)->loop);
        EXPECT_EQ(backdrop->QueuedCount(0), 1u) << "the loop waits behind the entrance";
        ASSERT_TRUE(Engine::StepUntil([&] { return user->gameObject()->activeSelf(); }, 200));
        const double shownAfter = platform::Time::time() - hiddenAt;
        // The avatar can appear only on a frame boundary. A wait of 0.77 s is 23.1 frames, so it
        // shows on the 24th, at 0.8 s: past 0.77 and below 0.77 + 1/30. The small margin absorbs
        // rounding where the wait is a whole number of frames, as with 1.7 s and 51 frames.
        EXPECT_GE(shownAfter, c.wait - 1e-6);
        EXPECT_LT(shownAfter, c.wait + 1.0 / 30 + 1e-6) << "shown in the first frame past the wait";
        EXPECT_EQ(user->transform()->parent(), ctl->characterAnchor.get());
        EXPECT_EQ(BodyClip(user), c.clip);
        // The entrance clip ends into the idle; the backdrop has gone on to its loop.
        ASSERT_TRUE(Engine::StepUntil([&] { return Breathing(user); }, 200)) << BodyClip(user);
        EXPECT_EQ(backdrop->GetCurrent(0)->animationName, c.loop);
        EXPECT_TRUE(backdrop->GetCurrent(0)->loop);
        EXPECT_TRUE(log.Contains("OnAnimationEnd -------------+clipname:" + std::string(c.clip)));
        // Loading another scene drops the controller and avatar of this case, so the next case
        // builds its own from the new profile and theme.
        ASSERT_TRUE(platform::SceneManager::LoadScene(Home::SCENE_HOME));
        Engine::Step();
    }
}

TEST_F(MyHomeTest, TheAvatarsMissingPacksDownloadBeforeItIsAssembled) {
    // A device holding only the packs that ship with the app; the profile's other packs come from the server.
    const fs::path bundles = root / "bundle";
    // Some default names are folders and some are single files, so each kind is copied its own
    // way. A name that is neither is passed over, and the error code keeps a failed copy from
    // throwing.
    for (const std::string& name : Help::DEFAULT_AB_NAMES) {
        const fs::path from = content / "bundles" / name;
        std::error_code ec;
        if (fs::is_directory(from)) fs::copy(from, bundles / name, fs::copy_options::recursive, ec);
        else if (fs::is_regular_file(from)) fs::copy_file(from, bundles / name, ec);
    }
    host.answers["_getCurrentFeatureSaveBundleFolder"] = bundles.string();
    QFrame::AssetUtils::ClearSearchPath();
    QFrame::AssetUtils::AddSearchPath(bundles.string() + "/?", false);
    std::vector<std::string> served;
    // Only profile values that are web addresses stand for packs to fetch; the rest are skipped.
    // Each address is first turned into the one for the current platform, because that is what the
    // screen will request.
    for (const auto& [key, value] : Help::JsonToDictionaryWithPath(UserJson())) {
        if (value.rfind("http", 0) != 0) continue;
        const std::string url = Help::GetCurrentPlanfromAssetsBundleUrl(value);
        const std::string prefix = "http://127.0.0.1:8080/";
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        // What follows the server's prefix is the file's path below the content folder, so the
        // fake server answers with the very bytes of the sample pack. Binary mode keeps them
        // unchanged.
        std::ifstream in(content / url.substr(prefix.size()), std::ios::binary);
        fake->Answer(url, platform::FakeHttpAnswer::Ok(std::string((std::istreambuf_iterator<char>(in)), {})));
        served.push_back(url);
    }
    // With an empty list the loops below would check nothing and the test would pass without a
    // single download.
    ASSERT_FALSE(served.empty()) << "the sample profile names downloaded packs";
    HomeSpineAnimCtl* ctl = Load();
    Character* user = Built(ctl);
    ASSERT_TRUE(user);
    // A set, because neither the order of the requests nor a repeated one matters here; each
    // served address must just have been asked for.
    std::set<std::string> asked;
    for (const auto& r : fake->Requests()) asked.insert(r.url);
    for (const std::string& url : served) EXPECT_TRUE(asked.count(url)) << url;
    for (const auto& [key, value] : Help::JsonToDictionaryWithPath(UserJson()))
        if (value.rfind("http", 0) == 0) {
            // The save name is derived from the address as the profile spells it, not from the
            // platform's version of it that was requested.
            EXPECT_TRUE(fs::is_regular_file(bundles / Help::GetSaveBundleName(value))) << key;
        }
    EXPECT_TRUE(host.CallsOf("_unityDownloadDataStatus").size() >= 1u);
}

TEST_F(MyHomeTest, SwitchZeroSkipsBothEntrancesAndAnyOtherValuePlaysThem) {
    struct Case {
        const char* animationSwitch;
        bool entrance;
    };
    // Only the exact text "0" switches the entrances off; an empty answer and "00" count as on.
    // With the day theme, on means the avatar is hidden while "chuchang2" plays once, and off
    // means it is shown breathing at once over the looping "xuhuan2".
    for (const Case& c : {Case{"0", false}, Case{"", true}, Case{"1", true}, Case{"00", true}}) {
        SCOPED_TRACE(std::string("switch '") + c.animationSwitch + "'");
        host.answers["_getAnimationPlayStatus"] = c.animationSwitch;
        HomeSpineAnimCtl* ctl = Load();
        Character* user = Built(ctl);
        ASSERT_TRUE(user);
        EXPECT_EQ(ctl->shouldPlayAnimation, c.animationSwitch);
        EXPECT_EQ(user->gameObject()->activeSelf(), !c.entrance);
        const auto* track = ctl->baitiansa->GetCurrent(0);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->animationName, c.entrance ? "chuchang2" : "xuhuan2");
        EXPECT_EQ(track->loop, !c.entrance);
        EXPECT_EQ(Breathing(user), !c.entrance) << BodyClip(user);
        ASSERT_TRUE(platform::SceneManager::LoadScene(Home::SCENE_HOME));
        Engine::Step();
    }
}

TEST_F(MyHomeTest, TheStatusQueryAnswersZeroOnlyForAFrontFacingBreathingShownAvatar) {
    HomeSpineAnimCtl* ctl = Load();
    // Load has made only one step, so the avatar is not assembled yet. The query then stays silent
    // instead of answering "1".
    ctl->QueryUserAnimationStatus();
    EXPECT_TRUE(Statuses().empty()) << "no avatar yet: no answer";
    Character* user = Built(ctl);
    ASSERT_TRUE(user);
    ctl->QueryUserAnimationStatus();  // hidden during the entrance
    ASSERT_TRUE(Engine::StepUntil([&] { return user->gameObject()->activeSelf(); }, 200));
    ctl->QueryUserAnimationStatus();  // shown, playing its entrance
    ASSERT_TRUE(Engine::StepUntil([&] { return Breathing(user); }, 200));
    ctl->QueryUserAnimationStatus();  // idle, facing forward
    user->transform()->SetLocalEulerAngles({0, 20, 0});
    ctl->QueryUserAnimationStatus();  // turned by a drag while it breathes
    // Turned back to the front first, so that the next answer can only come from the avatar being
    // hidden.
    user->transform()->SetLocalEulerAngles({0, 0, 0});
    user->SetActive(false);
    ctl->QueryUserAnimationStatus();  // breathing but not shown
    // One answer for each of the five queries made with an avatar present. Only the third meets
    // all the conditions at once: shown, breathing and facing forward. The field checked next
    // keeps the latest answer.
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"1", "1", "0", "1", "1"}));
    EXPECT_EQ(ctl->isPlayDefaultAnimation, "1");
    // The host's message and the developer key reach the same query.
    user->SetActive(true);
    Engine::SendHostMessage("MyHome", "QueryUserAnimationStatus", "");
    Engine::Step();
    platform::Input::SetKey(platform::KeyCode::Q, true);
    Engine::Step();
    platform::Input::SetKey(platform::KeyCode::Q, false);
    // Five answers so far, one from the host's message and one from the key make seven. The avatar
    // is shown again, idle and facing forward, so the last is "0".
    EXPECT_EQ(Statuses().size(), 7u);
    EXPECT_EQ(Statuses().back(), "0");
}

TEST_F(MyHomeTest, TwoCreationsWithinTheWaitLeaveOneAvatar) {
    HomeSpineAnimCtl* ctl = Load();
    Character* first = Built(ctl);
    ASSERT_TRUE(first);
    ctl->CreatCurrentUser();
    Engine::StepFrames(1);
    ctl->CreatCurrentUser();  // 1/30 s later, inside the first's 0.1 s wait
    // Runs past the 0.1 s wait of both creations, so that Built does not look before the last one
    // has begun. The second run after it gives a leftover creation time to produce its extra
    // avatar.
    RunSeconds(0.5);
    Built(ctl);
    RunSeconds(0.5);
    std::set<Character*> alive;
    // Passing true includes inactive objects. A new avatar is hidden during its entrance, so a
    // surplus one would otherwise go unnoticed.
    for (auto* c : platform::FindObjectsOfType<Character>(true)) alive.insert(c);
    EXPECT_EQ(alive.size(), 1u);
    EXPECT_EQ(ctl->characterAnchor->childCount(), 1);
    // Three creations were asked for, the one at load and two here. The middle one is dropped
    // within its wait, before it gets as far as this log line.
    EXPECT_EQ(log.Count("user name:"), 2) << "the first load and the last creation";
}

TEST_F(MyHomeTest, LoadingHomeEndsTheScreenWithNothingLeftRunning) {
    HomeSpineAnimCtl* ctl = Load();
    (void)Built(ctl);
    ctl->CreatCurrentUser();  // a creation waiting when the screen goes
    ASSERT_TRUE(platform::SceneManager::LoadScene(Home::SCENE_HOME));
    // Cleared after the scene change, so that the counts below cover only what runs once the
    // screen is gone. Three seconds outlast both the 0.1 s creation wait and the longest entrance
    // wait, 1.7 s.
    log.Clear();
    RunSeconds(3);
    EXPECT_TRUE(platform::FindObjectsOfType<Character>(true).empty());
    EXPECT_EQ(log.Count("user name:"), 0);
    EXPECT_EQ(log.Count(platform::LogLevel::Error, ""), 0);
}

class MyHomeTapTest : public MyHomeTest {
protected:
    // The screen with the avatar idling; taps go to its centre.
    void SetUp() override {
        MyHomeTest::SetUp();
        // Has to stand between the base set-up, which answers "1", and Load. With the entrances
        // off the avatar is visible and breathing as soon as it is built, so taps need no waiting.
        host.answers["_getAnimationPlayStatus"] = "0";
        ctl = Load();
        user = Built(ctl);
        // A fatal failure in SetUp makes gtest skip the test's body, so the tests can use these
        // pointers without checking them. The scene owns all three.
        ASSERT_TRUE(user && Breathing(user));
        action = platform::FindObjectOfType<PlayMyHomeAction>();
        at = ScreenOf(user);
    }
    HomeSpineAnimCtl* ctl = nullptr;
    Character* user = nullptr;
    PlayMyHomeAction* action = nullptr;
    Vector2 at;
};

TEST_F(MyHomeTapTest, ATapWithinFivePixelsOnTheAvatarPlaysAnActionThenIdle) {
    AddAction("action_wave.pack");
    struct Case {
        Vector2 moved;
        bool plays;
    };
    // The limit is the straight distance and includes 5 itself: a move of (3, 4) is exactly 5 long
    // and still plays, while 5.01 along either axis is a drag.
    for (const Case& c : {Case{{5.01f, 0}, false}, Case{{3, 4}, true}, Case{{0, 0}, true}, Case{{0, -5.01f}, false}}) {
        SCOPED_TRACE(std::to_string(c.moved.x) + "," + std::to_string(c.moved.y));
        const int before = Actions();
        Tap(at, {at.x + c.moved.x, at.y + c.moved.y});
        EXPECT_EQ(Actions() - before, c.plays ? 1 : 0);
        EXPECT_EQ(action->isPlaying, c.plays);
        if (c.plays) {
            // The pack is loaded over some frames after the tap, so the action's clip is awaited
            // instead of being expected at once.
            ASSERT_TRUE(Engine::StepUntil([&] { return BodyClip(user) == "action_wave_body"; }, 30));
            ASSERT_TRUE(Engine::StepUntil([&] { return Breathing(user); }, 200)) << "back to idle at the action's end";
        }
        // Outlasts the one-second lock, so a tap that does nothing in the next case does so
        // because of its distance and not because of this one.
        RunSeconds(1.1);
    }
    // Beside the avatar nothing is hit.
    const int before = Actions();
    Tap({20, 20});
    EXPECT_EQ(Actions(), before);
}

TEST_F(MyHomeTapTest, OnlyAColliderWhoseObjectsNameHoldsCharacterCounts) {
    AddAction("action_wave.pack");
    // A box between the camera and the avatar takes the ray.
    auto* cam = platform::Camera::main();
    auto* box = GameObject::Create("Box");
    // One unit ahead of the camera and turned the same way, the thin box lies across the line to
    // the avatar, so the ray meets it first.
    box->transform().SetPosition(cam->transform()->position() + cam->transform()->forward() * 1.0f);
    box->transform().SetRotation(cam->transform()->rotation());
    box->AddComponent<platform::BoxCollider>()->size = {0.5f, 0.5f, 0.05f};
    struct Case {
        const char* name;
        bool plays;
    };
    // Only the nearest hit counts: with "Box" in front, the avatar behind it is not tried. The
    // name is searched for "Character" with its capital, anywhere in it, so "MyCharacterBox" plays
    // and "character" does not.
    for (const Case& c : {Case{"Box", false}, Case{"MyCharacterBox", true}, Case{"character", false}, Case{"Character", true}}) {
        box->SetName(c.name);
        const int before = Actions();
        Tap(ScreenOf(user));
        EXPECT_EQ(Actions() - before, c.plays ? 1 : 0) << c.name;
        RunSeconds(1.1);
    }
}

TEST_F(MyHomeTapTest, TheOneSecondLockAndTheFolderReadAtEveryTap) {
    AddAction("action_wave.pack");
    Tap(at);
    RunSeconds(0.5 - 2.0 / 30);  // the second tap's release half a second after the first's
    Tap(at);
    EXPECT_EQ(Actions(), 1) << "taps 0.5 s apart play one action";
    EXPECT_EQ(action->_actionCounts, 1);
    AddAction("action_pose.pack");
    RunSeconds(1.0);  // 1.5 s after the first
    Tap(at);
    EXPECT_EQ(Actions(), 2) << "taps 1.5 s apart play two";
    EXPECT_EQ(action->_actionCounts, 2) << "the file added between taps is listed";
    // The list holds full paths in name order, so "pose" comes before "wave" although it was added
    // later. The picked index refers to this order.
    EXPECT_EQ(action->_actionPathList,
              (std::vector<std::string>{(actions / "action_pose.pack").string(), (actions / "action_wave.pack").string()}));
}

TEST_F(MyHomeTapTest, AnEmptyFolderPlaysNothingAndKeepsTheLastList) {
    Tap(at);
    EXPECT_EQ(log.Count("_actionCounts == 0"), 1);
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "PlayMyHomeAction::InitData path is null"), 2) << "at start and at the tap";
    EXPECT_TRUE(Breathing(user)) << "nothing stopped the idle";
    AddAction("action_wave.pack");
    RunSeconds(1.1);
    Tap(at);
    EXPECT_EQ(Actions(), 1);
    fs::remove(actions / "action_wave.pack");
    RunSeconds(1.1);
    Tap(at);
    // The list is replaced only when a read finds files. After the removal it still names the
    // deleted pack, so the count alone does not prove that the file exists.
    EXPECT_EQ(action->_actionCounts, 1) << "an empty folder leaves the list as it was";
    // No folder from the host, or a relative one: nothing is read.
    for (const char* folder : {"", "actions"}) {
        host.answers["_getHomeActionPath"] = folder;
        // Emptied by hand because InitData leaves an old list in place when it finds nothing;
        // otherwise the entry from before would still be there.
        action->_actionPathList.clear();
        action->_actionCounts = 0;
        action->InitData();
        EXPECT_TRUE(action->_actionPathList.empty()) << folder;
    }
    EXPECT_TRUE(log.Contains("home action path is null"));
}

TEST_F(MyHomeTapTest, AFileThatIsNotAPackLeavesTheAvatarIdlingNotFrozen) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* error;
    };
    // The cases fail at different stages. The text file cannot be opened as a pack. The second
    // pack opens and yields its object, but that has no Scenario. The renamed copy opens too, but
    // its index still lists the asset under its old name.
    const Case cases[] = {
        {"a stray text file", [&] { std::ofstream(actions / "notes.txt") << "not a pack"; }, "PlayAction load bundle is error  => "},
        {"a pack named like an action that holds no scenario",
         [&] {
             // A clip's model as the pack's template: an object, but no scenario on it.
             std::ifstream in(fs::path(TAVIMO_DATA_DIR) / "resources" / "MyHomeAnimation" / "FemaleDefaultAnimation_breathing_body.glb",
                              std::ios::binary);
             const std::string glb((std::istreambuf_iterator<char>(in)), {});
             // The index gives the asset the same name as the file, so the lookup succeeds and the
             // failure comes from the absent Scenario alone.
             testzip::Make({{"index.json", R"([{"name": "plain.pack", "type": "GameObject", "file": "plain.glb"}])"}, {"plain.glb", glb}},
                           actions / "plain.pack");
         },
         "bundle  the script Scenario is null  => {0}"},
        {"a pack whose asset has another name",
         [&] { fs::copy_file(content / "homeaction" / "action_bow.pack", actions / "renamed.pack"); },
         "PlayAction load bundle is error  => "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(actions)) fs::remove(e.path());
        c.make();
        // An earlier case's entry would survive a read that finds nothing, so the list is cleared
        // to make the count of 1 below come from this case's file.
        action->_actionPathList.clear();
        action->_actionCounts = 0;
        RunSeconds(1.1);
        Tap(at);
        EXPECT_EQ(action->_actionCounts, 1);
        ASSERT_TRUE(Engine::StepUntil([&] { return log.Contains(c.error); }, 60));
        Engine::Step();
        EXPECT_TRUE(Breathing(user)) << BodyClip(user);
        // The clip's name is not enough: a stopped animation keeps its clip, so BodyClip would
        // still say breathing while the avatar stands still.
        auto* anim = user->animationPlayer->mBodyAnimation.get();
        EXPECT_TRUE(anim->isPlaying()) << "the stopped pose would freeze the avatar";
    }
}

TEST_F(MyHomeTapTest, TheSeededPickRepeatsAndReachesEveryPack) {
    for (const auto& n : {"action_wave.pack", "action_pose.pack", "action_bow.pack"}) AddAction(n);
    // Reseeds and clears the log first, so the returned lines are those of this run alone.
    // PlayNextAction is called directly, twelve times without a frame between, so no tap or
    // waiting for the lock is involved.
    auto picks = [&](uint32_t seed) {
        platform::Random::InitState(seed);
        log.Clear();
        for (int i = 0; i < 12; ++i) action->PlayNextAction();
        std::vector<std::string> out;
        for (const auto& l : log.Lines())
            if (l.text.rfind("play action index:", 0) == 0) out.push_back(l.text);
        return out;
    };
    // The packs were added after the screen had read its folder, so the list must be read again
    // before there is anything to pick from.
    action->InitData();
    const auto a = picks(11), b = picks(11);
    EXPECT_EQ(a, b);
    // With even odds, twelve draws from three packs would miss one of them in about 2 runs of 100,
    // 3 × (2/3)^12. The fixed seed gives the same draws each time, so the check does not fail by
    // chance.
    EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), 3u) << "every index within 12 picks";
}

TEST_F(MyHomeTest, TheEditorsBackgroundsFollowTheTheme) {
    for (const char* theme : {"1", "0", "", "21"}) {
        host.answers["_getThemeStatus"] = theme;
        auto* g = GameObject::Create("Theme");
        // Inactive while it is being put together, so the controller does not start before its
        // images and sprites are set. The check on themeStatus below shows that it still has its
        // initial "1" then, also when the host answers otherwise.
        g->SetActive(false);
        auto* character = GameObject::Create("CharacterBg", &g->transform())->AddComponent<platform::ui::Image>();
        auto* suit = GameObject::Create("SuitBg", &g->transform())->AddComponent<platform::ui::Image>();
        auto* t = g->AddComponent<ThemeController>();
        t->CharacterBg = character;
        t->SuitBg = suit;
        // Four separate sprites, so that comparing pointers tells exactly which one was chosen. Of
        // the themes, "1" and "21" end in "1" and take the light pair; "0" and the empty text take
        // the night pair.
        for (auto* s : {&t->CharacterLightBg, &t->CharacterNightBg, &t->SuitLightBg, &t->SuitNightBg})
            *s = std::make_shared<platform::ui::Sprite>();
        EXPECT_EQ(t->themeStatus, "1");
        g->SetActive(true);
        Engine::Step();
        const bool light = ThemeController::IsLight(theme);
        EXPECT_EQ(t->themeStatus, theme);
        EXPECT_EQ(character->sprite, light ? t->CharacterLightBg : t->CharacterNightBg) << theme;
        EXPECT_EQ(suit->sprite, light ? t->SuitLightBg : t->SuitNightBg) << theme;
    }
}

}  // namespace

namespace {

TEST_F(MyHomeTest, GreetingsHaveNoSourceSoOnlyTheirStopsAndTheHostsNoticeAct) {
    HomeSpineAnimCtl* ctl = Load();
    Character* user = Built(ctl);
    ASSERT_TRUE(user);
    auto* greet = platform::FindObjectOfType<PlayMyHomeGreetinig>();
    ASSERT_TRUE(greet);
    ASSERT_TRUE(greet->_friendGreetItemLst);
    EXPECT_TRUE(greet->_friendGreetItemLst->empty());
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "PlayMyHomeGreetinig::InitData greetJsonStr is null"), 1);
    Engine::SendHostMessage("MyHome", "UnityGreetPlayFinish", "g7");
    Engine::Step();
    EXPECT_TRUE(log.Contains("PlayMyHomeGreetinig::UnityGreetPlayFinish greet 播放完成 g7"));
    // Given an avatar, the stops stop its players; the list stays empty, so stepping plays nothing.
    ASSERT_TRUE(Engine::StepUntil([&] { return user->gameObject()->activeSelf(); }, 200));
    greet->SetFriendCharacter(user);
    greet->StopGreetingAudio();
    EXPECT_FALSE(user->animationPlayer->mBodyAnimation->isPlaying());
    greet->RePlayAnimAndGreeting();
    EXPECT_TRUE(user->animationPlayer->mBodyAnimation->isPlaying());
    // With an empty list there is no next greeting, so the index stays at 0 and no animation path
    // is set.
    greet->PlayNextGreet();
    EXPECT_EQ(greet->_curGreetIndex, 0);
    EXPECT_TRUE(greet->_curCharacterAnimPath.empty());
    greet->LoadAndPlayGreet(nullptr);
    EXPECT_TRUE(log.Contains("PlayMyHomeGreetinig::LoadGreetRes param is error"));
    // A text would be read as a greeting list; a broken one is logged and changes nothing.
    greet->friendGreetJsonStr = R"({"friendGreetItemLst": [{"id": "a", "animPath": "/x/a.pack"}, {"id": "b"}]})";
    greet->InitData();
    // The second entry has no animPath and is still kept, in the list as well as in the lookup
    // table.
    ASSERT_EQ(greet->_friendGreetItemLst->size(), 2u);
    EXPECT_EQ((*greet->_friendGreetItemLst)[0].animPath, "/x/a.pack");
    EXPECT_EQ(greet->_checkGreetDic.size(), 2u);
    // Three ways to be unusable: text that is no complete JSON, JSON that is not an object, and an
    // object without the expected key. Each leaves the two entries read before.
    for (const char* text : {"{", "[1]", R"({"other": 1})"}) {
        greet->friendGreetJsonStr = text;
        greet->InitData();
        EXPECT_EQ(greet->_friendGreetItemLst->size(), 2u) << text;
    }
}

TEST_F(MyHomeTest, DeveloperKeysReplayTheThemesAndClearUserMovesTheOwnAvatarAway) {
    host.answers["_getAnimationPlayStatus"] = "0";
    HomeSpineAnimCtl* ctl = Load();
    ASSERT_TRUE(Built(ctl));
    // The key is held for one frame and up for the next, so that each call is a new press and not
    // a key still held from the last one.
    auto press = [](platform::KeyCode k) {
        platform::Input::SetKey(k, true);
        Engine::Step();
        platform::Input::SetKey(k, false);
        Engine::Step();
    };
    press(platform::KeyCode::H);
    EXPECT_EQ(ctl->modelStatus, "1");
    EXPECT_TRUE(ctl->yejiansa->gameObject()->activeSelf());
    EXPECT_FALSE(ctl->baitiansa->gameObject()->activeSelf());
    EXPECT_FALSE(ctl->lightsa->gameObject()->activeSelf());
    // The switch is "0" in this test, so the replayed theme goes straight to its loop without the
    // entrance track.
    EXPECT_EQ(ctl->yejiansa->GetCurrent(0)->animationName, "xuhuan");
    press(platform::KeyCode::B);
    EXPECT_EQ(ctl->modelStatus, "0");
    EXPECT_TRUE(ctl->baitiansa->gameObject()->activeSelf());
    EXPECT_TRUE(ctl->lightsa->gameObject()->activeSelf());
    // A Ref turns false once its object is destroyed, which is what is checked after the new
    // creation; a plain pointer would be left dangling.
    platform::Ref<Character> before = ctl->user;
    press(platform::KeyCode::C);
    RunSeconds(0.5);
    EXPECT_FALSE(before) << "the old avatar is destroyed";
    EXPECT_TRUE(ctl->user);
    // ClearUser acts on the user's own avatar only.
    auto* own = GameObject::Create("Own")->AddComponent<Character>();
    // Character::user is a static pointer and a different thing from the controller's user.
    // ClearUser moves the avatar it points to far out of view without destroying it, and the one
    // on the screen stays at its place.
    Character::user = own;
    Engine::SendHostMessage("MyHome", "ClearUser", "");
    Engine::Step();
    EXPECT_EQ(own->transform()->localPosition(), (platform::Vector3{1000, 1000, 1000}));
    EXPECT_EQ(ctl->user->transform()->localPosition(), (platform::Vector3{0, 0, 0}));
    // The static pointer outlives the scene, so it is reset here and does not point to a destroyed
    // avatar in the next test.
    Character::user = nullptr;
}

}  // namespace
