/*
 * Runs the image taker on small picture templates built from JSON and checks the saved files, the
 * paths reported to the host and the log. The avatar seam is filled with lambdas that work on the
 * fixture's own members, so a test steers the sex, the avatar and the loaded scenario through them
 * and reads back what the taker did. A test sets those members, calls MakeTaker, which copies the
 * templates and lets the component start, then begins a pass and steps the engine. The avatar pass
 * takes its templates from the lists by sex, while the photo pass loads them by path.
 */
#include "render/RenderFixture.h"

#include "media/CameraRecorder.h"
#include "media/ImageTaker.h"
#include "media/MediaBoot.h"
#include "platform/Log.h"
#include "platform/SceneData.h"
#include "platform/Settings.h"
#include "support/FakeHost.h"

namespace {

using namespace rendertest;
using Tavimo::GIF::ImageTaker;
namespace fs = std::filesystem;

// A picture template: GifScenario on the root, a mount point, a record camera with its recorder.
Json PictureTemplate(bool withGifScenario = true, bool withRecorder = true) {
    // The refs in the scenario point at component ids and not at object ids: 21 is the Camera on
    // object 20, and 11 is the Transform on object 10.
    Json camera = {{"name", "RecordCamera"}, {"id", 20}, {"position", {0, 0, 5}}, {"rotation", {0, 180, 0}},
                   {"components", Json::array({{{"type", "Camera"}, {"id", 21}}})}};
    // The recorder has to be added before the root is built, because the root takes a copy of the
    // camera's JSON.
    if (withRecorder) camera["components"].push_back({{"type", "CameraRecorder"}, {"id", 22}});
    Json root = {{"name", "picture"}, {"id", 1}, {"components", Json::array()},
                 {"children", Json::array({{{"name", "Anchor"}, {"id", 10}, {"position", {0, 1, 0}},
                                            {"components", Json::array({{{"type", "Transform"}, {"id", 11}}})}},
                                           camera})}};
    // The plain Scenario gets the same fields as the GifScenario, so the component type is the one
    // thing that can make the taker refuse it.
    root["components"].push_back({{"type", withGifScenario ? "GifScenario" : "Scenario"},
                                  {"id", 2},
                                  {"fields", {{"animations", Json::array({{{"parent", {{"ref", 11}}}}})},
                                              {"recordCamera", {{"ref", 21}}}}}});
    return Json{{"objects", Json::array({root})}};
}

class ImageTakerTest : public RenderTest {
public:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavimo_images_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        RenderTest::SetUp();
        App::SetPersistentDataPath(dir_.string());
        MediaBoot::Register();
        auto& seam = ImageTaker::avatarSeam();
        // The seam is static, so it is emptied before the lambdas of this fixture go in.
        seam = {};
        seam.userIsMale = [this] { return male_; };
        seam.recreateUserAvatar = [this] {
            // The old avatar goes at once and not at the end of the step, so two avatars never
            // exist side by side.
            if (avatar_) DestroyImmediate(avatar_.get());
            ++recreated_;
            avatar_ = GameObject::Create("Avatar");
            return avatar_.get();
        };
        seam.userAvatar = [this] { return avatar_.get(); };
        seam.playLive = [this](GameObject& avatar, Tavimo::Resources::Scenario&) {
            // Notes where the avatar hangs at the moment the scenario starts; an avatar without a
            // parent is noted as an empty name.
            Transform* mount = avatar.transform().parent();
            played_.push_back(mount ? mount->gameObject()->name() : "");
        };
        seam.loadScenario = [this](const std::string& path, std::string& why) -> std::shared_ptr<GameObject> {
            loads_.push_back(path);
            // A path containing the word missing stands for an asset that cannot be loaded; other
            // paths get the female template, whatever they name.
            if (path.find("missing") != std::string::npos) {
                why = "no such asset";
                return nullptr;
            }
            return female_;
        };
        female_ = SceneData::BuildTemplate(PictureTemplate(), "female");
        male_template_ = SceneData::BuildTemplate(PictureTemplate(), "male");
        ASSERT_TRUE(female_ && male_template_);
    }
    void TearDown() override {
        // The lambdas capture this fixture, so they must be gone before it is destroyed.
        ImageTaker::avatarSeam() = {};
        RenderTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Sets up three templates per sex, enough for the longest task list here. The templates are
    // copied into the lists, so a test that swaps female_ or male_template_ has to do it before
    // this call.
    ImageTaker* MakeTaker(std::vector<ImageTaker::ImageTask> tasks) {
        GameObject* go = GameObject::Create("ImageTaker");
        auto* taker = go->AddComponent<ImageTaker>();
        taker->tasks = std::move(tasks);
        taker->femaleTemplates = {female_, female_, female_};
        taker->maleTemplates = {male_template_, male_template_, male_template_};
        Engine::Step();  // Start
        return taker;
    }
    std::vector<std::string> ReportedPaths() const {
        std::vector<std::string> out;
        for (const auto& c : host_.CallsOf("_unityAvatatPath")) out.push_back(c.texts.at(0));
        return out;
    }
    // A missing or unreadable file gives 0 by 0, which no task asks for, so the size comparison
    // fails plainly.
    static std::pair<int, int> ImageSize(const fs::path& file) {
        DecodedImage img;
        if (!DecodeImage(ReadFile(file), img)) return {0, 0};
        return {img.width, img.height};
    }

    fs::path dir_;
    testhost::FakeHost host_;
    bool male_ = false;
    int recreated_ = 0;
    Ref<GameObject> avatar_;
    std::vector<std::string> played_;  // the avatar's parent when the scenario started
    std::vector<std::string> loads_;
    std::shared_ptr<GameObject> female_, male_template_;
};

TEST_F(ImageTakerTest, EachTaskSavesASquareImageAndTellsTheHost) {
    // The first task is wider than high, 300 by 200, and must come out as 300 by 300; a task that
    // was already square could not show this.
    ImageTaker* taker = MakeTaker({{300, 200, "a.png", "pic_a"}, {64, 64, "b.png", "pic_b"}});
    const std::string folder = (dir_ / "Avatar").string() + "/";
    EXPECT_EQ(taker->saveFolder, folder);
    LogCapture log;
    taker->StartTakingAvatar();
    Engine::StepFrames(40);
    EXPECT_EQ(ReportedPaths(), (std::vector<std::string>{folder + "a.png", folder + "b.png"}));
    EXPECT_EQ(ImageSize(folder + "a.png"), (std::pair<int, int>{300, 300})) << "avatar images are square";
    EXPECT_EQ(ImageSize(folder + "b.png"), (std::pair<int, int>{64, 64}));
    // The avatar is rebuilt once per task, not once per pass.
    EXPECT_EQ(recreated_, 2);
    EXPECT_EQ(played_, (std::vector<std::string>{"picture", "picture"})) << "under the root of the copy";
    // The pass leaves the flag set that tells the GIF generator to rebuild the avatar for its next
    // render.
    EXPECT_EQ(platform::Settings::GetInt("characterIsChange"), 1);
    EXPECT_EQ(log.Count("Take photo success! path : " + folder + "a.png"), 1);
    ASSERT_TRUE(avatar_);
    EXPECT_EQ(avatar_->transform().parent(), nullptr) << "the avatar leaves the destroyed scenario copy";
}

// Each case breaks one thing and expects a log line and the list of images that were saved before
// the failure. A null prepare leaves the fixture as it is.
TEST_F(ImageTakerTest, FailuresEndThePassAndTheHostHearsOnlyOfWrittenImages) {
    struct Case {
        const char* name;
        std::vector<ImageTaker::ImageTask> tasks;
        std::function<void(ImageTakerTest&)> prepare;
        std::vector<std::string> reported;  // file names
        const char* log;
    };
    const std::vector<Case> cases = {
        {"unwritable second image", {{32, 32, "ok.png", "p"}, {32, 32, "blocked/x.png", "p"}, {32, 32, "late.png", "p"}},
         [](ImageTakerTest& t) {
             fs::create_directories(t.dir_ / "Avatar");
             // With a plain file named blocked, the path blocked/x.png cannot be created. The
             // first task has succeeded by then, and the third must not run any more.
             std::ofstream(t.dir_ / "Avatar" / "blocked") << "a file where a folder should be";
         },
         {"ok.png"}, "the image could not be written"},
        {"parameter missing", {{32, 0, "x.png", "p"}}, nullptr, {}, "Param has not been set"},
        {"no GIF scenario", {{32, 32, "x.png", "p"}},
         [](ImageTakerTest& t) { t.female_ = SceneData::BuildTemplate(PictureTemplate(false), "plain"); }, {},
         "GIF scenario is missing! asset ID : "},
        {"no recorder", {{32, 32, "x.png", "p"}},
         [](ImageTakerTest& t) { t.female_ = SceneData::BuildTemplate(PictureTemplate(true, false), "bare"); }, {},
         "Camera recorder is missing!"},
        {"no render device", {{32, 32, "x.png", "p"}}, [](ImageTakerTest&) { RenderDevice::SimulateUnavailable(true); }, {},
         "ImageTaker: no image for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.calls.clear();
        // Earlier cases replace this template, so a good one is built again before the next case
        // makes its own change.
        female_ = SceneData::BuildTemplate(PictureTemplate(), "female");
        if (c.prepare) c.prepare(*this);
        ImageTaker* taker = MakeTaker(c.tasks);
        LogCapture log;
        taker->StartTakingAvatar();
        Engine::StepFrames(40);
        // Switched back on right after the pass, so that the simulated loss does not reach the
        // cases that follow.
        RenderDevice::SimulateUnavailable(false);
        std::vector<std::string> want;
        for (const auto& n : c.reported) want.push_back(taker->saveFolder + n);
        EXPECT_EQ(ReportedPaths(), want);
        EXPECT_GE(log.Count(c.log), 1);
        EXPECT_FALSE(fs::exists(dir_ / "Avatar" / "late.png")) << "the pass ended at the failure";
        // Removes this case's taker, so the next pass is run by the new one alone.
        DestroyImmediate(taker->gameObject());
    }
}

TEST_F(ImageTakerTest, TemplatesFollowTheProfileSex) {
    male_ = true;
    // The female set stays good, so an image would appear if the taker picked the wrong sex.
    male_template_ = SceneData::BuildTemplate(PictureTemplate(false), "male plain");  // only the male set is broken
    ImageTaker* taker = MakeTaker({{32, 32, "m.png", "p"}});
    LogCapture log;
    taker->StartTakingAvatar();
    Engine::StepFrames(40);
    EXPECT_TRUE(ReportedPaths().empty());
    EXPECT_EQ(log.Count("GIF scenario is missing!"), 1);
    EXPECT_EQ(taker->chosenTemplates.size(), 3u);
    EXPECT_EQ(taker->chosenTemplates[0], male_template_);
}

TEST_F(ImageTakerTest, AssetManagerPassKeepsTheTaskSizeAndMountsUnderTheSlot) {
    avatar_ = GameObject::Create("Avatar");
    // The second id contains the word missing, so its load fails after the first photo has been
    // saved.
    ImageTaker* taker = MakeTaker({{300, 200, "wide.png", "pic_wide"}, {40, 40, "gone.png", "missing_pic"}});
    LogCapture log;
    taker->StartTakingPhoto();
    Engine::StepFrames(10);
    const std::string folder = taker->saveFolder;
    EXPECT_EQ(ReportedPaths(), (std::vector<std::string>{folder + "wide.png"}));
    // This pass keeps both sides of the task, while the avatar pass would have made 300 by 300 of
    // it.
    EXPECT_EQ(ImageSize(folder + "wide.png"), (std::pair<int, int>{300, 200}));
    // The sex is part of the path, female here because male_ is false by default.
    EXPECT_EQ(loads_, (std::vector<std::string>{"assets/female/image/pic_wide", "assets/female/image/missing_pic"}));
    // A single entry shows that the failed load never got as far as playing a scenario.
    ASSERT_EQ(played_.size(), 1u);
    // Anchor is the object behind the parent ref of the scenario's animation, whereas the avatar
    // pass mounts the avatar under the root.
    EXPECT_EQ(played_[0], "Anchor");
    EXPECT_EQ(log.Count("Load asset failed, asset ID : assets/female/image/missing_pic"), 1);
}

}  // namespace
