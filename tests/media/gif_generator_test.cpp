// The GIF generator end to end on a small stage: a GIF template pack on disk, the user's avatar made by the
// spawner and assembled by its InitAssembleCharacter, frames rendered by the record camera into the host's
// folder.
//
// Regenerate the frame reference (only after a deliberate change of the look) with:
//   TAVIMO_UPDATE_GOLDEN=1 build/tests/tavimo_tests --gtest_filter='GifGeneratorTest.OneFrameMatchesReference'
#include "render/RenderFixture.h"

#include <set>

#include "assets/ResourceManager.h"
#include "avatar/AvatarBoot.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "media/GifGenerator.h"
#include "tests/media/GifTemplateFixture.h"
#include "media/ImageTaker.h"
#include "media/MediaBoot.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/assets/ModelTemplate.h"
#include "platform/assets/Pack.h"
#include "platform/render/PostProcessing.h"
#include "support/FakeHost.h"

namespace {

using namespace rendertest;
using namespace giftemplates;
using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterSpawner;
using Tavimo::GIF::GifGenerator;
namespace fs = std::filesystem;

// The fixture gives this to the host's answers as both frame width and height. The reference image
// of OneFrameMatchesReference was made at this size, so a change here needs a new reference.
constexpr int kSide = 128;
constexpr double kTolerance = 1.0;  // mean per-channel difference, 0..255

// The avatar: a skinned ribbon figure with the character, its animation player and an eye-shape updater.
std::shared_ptr<GameObject> AvatarTemplate(bool withEyes = true) {
    Model m = BuildSkinnedFigure({.name = "User", .triangles = 32, .bones = 2, .withClip = false});
    // Without eyes the index stays -1, so the branch that uses it further down must be guarded by
    // the same flag.
    const int eyes = withEyes ? m.AddNode("Eyes", 0) : -1;
    // The components find each other by id: the Character points at the player through 100001 and
    // InitAssembleCharacter points at the Character through 100002. Change an id and its ref
    // together, or the link is lost.
    m.nodes[0].components = Json::array(
        {{{"type", "Animation"}, {"fields", Json::object()}},
         {{"type", "CharacterAnimationPlayer"}, {"id", 100001}, {"fields", Json::object()}},
         {{"type", "Character"}, {"id", 100002}, {"fields", {{"animationPlayer", {{"ref", 100001}}}}}},
         {{"type", "InitAssembleCharacter"}, {"fields", {{"_Character", {{"ref", 100002}}}, {"MysSex", "female"}}}}});
    // This updater is the one difference between the two avatars. With it a one-second clip gives
    // eleven frames; without it the render ends after a single frame, as
    // AnAvatarWithoutEyesGivesOneFrameAndCompletes expects.
    if (withEyes)
        m.nodes[static_cast<size_t>(eyes)].components = Json::array({{{"type", "EyeShapeUpdater"}, {"fields", {{"part", "eyeshape"}}}}});
    return BuildModelTemplate(m, "User");
}

// Each test gets its own folder, a fake host that answers the generator's questions from a table
// and records its calls, a spawner with an avatar template, and a generator that has already
// started. A test changes the answers, sends a request, steps the engine and then compares the
// recorded calls and the files in the output folder.
class GifGeneratorTest : public RenderTest {
protected:
    void SetUp() override {
        // The process id keeps runs of the suite side by side (other trees on this machine) apart.
        dir_ = fs::temp_directory_path() / ("tavimo_gifgen_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                            "_" + std::to_string(::getpid()));
        // Clears what a crashed run with the same test name and process id may have left behind,
        // since the tests compare the whole content of the output folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "packs");
        App::SetPersistentDataPath(dir_.string());
        RenderTest::SetUp();
        // Settings outlive a single test, and characterIsChange decides whether a render rebuilds
        // the avatar, so a value left by an earlier test would change the path taken here.
        platform::Settings::DeleteAll();
        AvatarBoot::Register();
        MediaBoot::Register();
        // The seam is static and a test may fill it with lambdas that capture its own locals by
        // reference. It is emptied before and after each test so that none of them is called once
        // those locals are gone.
        GifGenerator::movieSeam() = {};
        QFrame::ResourceManager::ResetForTests();
        GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
        avatarTemplate_ = AvatarTemplate();
        ASSERT_TRUE(avatarTemplate_);
        auto* spawner = GameObject::Create("Spawner")->AddComponent<CharacterSpawner>();
        // Both sexes share one template, so the tests do not depend on which one the spawner
        // picks.
        spawner->femaleTemplatePrefab = spawner->maleTemplatePrefab = avatarTemplate_;
        WritePack("gif_one_second", GifTemplate("gif_one_second", 1.0f));
        UsePack("gif_one_second");
        // The generator asks the host for its settings by call name and gets text back, numbers
        // included. That lets a test replace one answer, such as the width, before it sends a
        // request.
        host_.answers["_getCurrentRenderGifSaveFolder"] = Out();
        host_.answers["_getCurrentGifFrameRate"] = "15";
        host_.answers["_getCurrentGifFrameWidth"] = std::to_string(kSide);
        host_.answers["_getCurrentGifFrameHeight"] = std::to_string(kSide);
        gen_ = GameObject::Create("GifGenerator")->AddComponent<GifGenerator>();
        Engine::Step();  // starts: the first render rebuilds the avatar
    }
    // The statics are emptied while the engine is still up, then the base fixture shuts it down,
    // and the folder goes last. The error code overload keeps a failed delete from throwing out of
    // the teardown.
    void TearDown() override {
        GifGenerator::movieSeam() = {};
        Character::user.reset();
        QFrame::ResourceManager::ResetForTests();
        AssetPack::UnloadAll(true);
        RenderTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes a pack that holds one model. A failed ASSERT in this helper ends the helper and not
    // the calling test, which runs on with the failure already recorded.
    void WritePack(const std::string& name, const Model& model) {
        PackWriter w;
        std::string why;
        auto glb = ExportGlb(model, &why);
        ASSERT_FALSE(glb.empty()) << why;
        // The asset carries the same name as the pack file because the generator looks for an
        // asset named after the last segment of the pack path.
        w.Add(name, AssetKind::GameObject, name + ".glb", glb);
        ASSERT_TRUE(w.WriteFile((dir_ / "packs" / name).string(), &why)) << why;
    }
    // The path is not checked here, and the missing_pack case relies on that to send the generator
    // to a file that does not exist.
    void UsePack(const std::string& file) { host_.answers["_getCurrentGifBundlePath"] = (dir_ / "packs" / file).string(); }
    std::string Out() const { return (dir_ / "out").string(); }
    // A folder that does not exist yet reads as an empty set, because the error code overload
    // returns the end iterator instead of throwing. The set sorts names as text, with 10.png ahead
    // of 2.png, so it can show which frames exist but not the order in which they were written.
    std::set<std::string> OutFiles() const {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Out(), ec)) out.insert(e.path().filename().string());
        return out;
    }
    // The last index is included: Frames(10) is the eleven names 0.png to 10.png, and Frames(0) is
    // 0.png alone.
    static std::set<std::string> Frames(int last) {
        std::set<std::string> out;
        for (int i = 0; i <= last; ++i) out.insert(std::to_string(i) + ".png");
        return out;
    }
    // A call without text becomes an empty string instead of being skipped, so the result has one
    // entry per call and its size can be used as a call count.
    std::vector<std::string> Texts(const std::string& call) const {
        std::vector<std::string> out;
        for (const auto& c : host_.CallsOf(call)) out.push_back(c.texts.empty() ? "" : c.texts[0]);
        return out;
    }
    // The host calls of the render protocol, in order.
    std::vector<std::string> Protocol() const {
        std::vector<std::string> out;
        // Questions to the host, such as the one for the frame rate, are recorded as calls too.
        // They are left out here so that the exact comparisons cover the acknowledgement, error
        // and reload messages alone.
        for (const auto& c : host_.calls)
            if (c.name == "_margeGifFromNativeReceived" || c.name == "_margeGifFromNativeError" || c.name == "_unityReloadData")
                out.push_back(c.name + "(" + (c.texts.empty() ? "" : c.texts[0]) + ")");
        return out;
    }
    // Looks at all recorded calls, so a reload left from an earlier render makes it return at
    // once. A test that renders a second time clears host_.calls first, unless the first render
    // announced nothing.
    bool RunUntilReload(int maxFrames = 200) {
        return Engine::StepUntil([&] { return !host_.CallsOf("_unityReloadData").empty(); }, maxFrames);
    }

    fs::path dir_;
    testhost::FakeHost host_;
    std::shared_ptr<GameObject> avatarTemplate_;
    // The component belongs to its GameObject; this is a plain pointer for the tests to use while
    // the engine runs.
    GifGenerator* gen_ = nullptr;
};

// Pins the frame count for a one-second template at the fixture's rate of 15: files 0.png to
// 10.png, so eleven and not fifteen. Many tests below compare with the same Frames(10), so a
// change of the sampling shows up in all of them.
TEST_F(GifGeneratorTest, AOneSecondClipGivesElevenFramesAndTheFolder) {
    const std::string pack = host_.answers["_getCurrentGifBundlePath"];
    // The argument does not come back in the protocol: the acknowledgement carries the pack path
    // and the reload carries the output folder.
    gen_->MargeGifFromNative("anything");
    ASSERT_TRUE(RunUntilReload());
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"_margeGifFromNativeReceived(" + pack + ")", "_unityReloadData(" + Out() + ")"}));
    EXPECT_EQ(OutFiles(), Frames(10));
    EXPECT_FALSE(gen_->mGifIsGeneratoring);
    EXPECT_EQ(gen_->currGifName, "gif_one_second") << "the asset is the pack path's last segment";
    EXPECT_EQ(platform::Settings::GetInt("characterIsChange"), 0) << "the avatar was rebuilt and the flag consumed";
    ASSERT_TRUE(Character::user);
    EXPECT_FALSE(Character::user->gameObject()->activeSelf()) << "the avatar waits, hidden, for the next render";
    EXPECT_EQ(Character::user->transform()->parent(), nullptr);
    DecodedImage img;
    // The last frame is decoded to show that the file is a real image of the requested size and
    // not just a name in the folder.
    ASSERT_TRUE(DecodeImage(ReadFile(fs::path(Out()) / "10.png"), img));
    EXPECT_EQ(img.width, kSide);
    EXPECT_EQ(img.height, kSide);
}

// Frames are encoded and written beside the next frames' render: when the host is told, it must find every
// file whole (it assembles the GIF at once) and in clip order.
TEST_F(GifGeneratorTest, EveryFrameIsWholeAndInOrderWhenTheHostIsTold) {
    const int side = 384;  // big enough that the last frames are still being encoded without a wait
    host_.answers["_getCurrentGifFrameWidth"] = host_.answers["_getCurrentGifFrameHeight"] = std::to_string(side);
    int told = 0;
    std::vector<double> centres;  // x of the figure in each file, as the host finds it
    // The check runs inside the host call, so it sees the folder as the host would at that moment;
    // looking after the step could hide a file that was finished late. An ASSERT in the lambda
    // only leaves the lambda, which is why the count of calls and the number of centres are
    // checked again afterwards.
    host_.onCall = [&](const testhost::FakeHost::Call& c) {
        if (c.name != "_unityReloadData") return;
        ++told;
        EXPECT_EQ(OutFiles(), Frames(10)) << "no file missing, no partial file beside them";
        for (int i = 0; i <= 10; ++i) {
            DecodedImage img;
            ASSERT_TRUE(DecodeImage(ReadFile(fs::path(Out()) / (std::to_string(i) + ".png")), img)) << i << ".png";
            ASSERT_EQ(img.width, side);
            ASSERT_EQ(img.height, side);
            double sum = 0, count = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    // Pixels lie row by row with four bytes each. At a side of 384 the pixel x =
                    // 2, y = 1 starts at (1 * 384 + 2) * 4 = 1544.
                    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * side + x) * 4];
                    // One channel below 230 is enough to count the pixel as figure. The mean x of
                    // those pixels is the centre: equal numbers in columns 100, 101 and 102 give
                    // 101.
                    if (p[0] < 230 || p[1] < 230 || p[2] < 230) sum += x, ++count;  // not the white background
                }
            // An empty frame would otherwise divide zero by zero and put a NaN among the centres.
            ASSERT_GT(count, 0) << i << ".png shows no figure";
            centres.push_back(sum / count);
        }
    };
    gen_->MargeGifFromNative("g");
    ASSERT_TRUE(RunUntilReload());
    // The lambda refers to locals of this test while host_ lives on into the teardown, so it is
    // taken off before they go.
    host_.onCall = nullptr;
    ASSERT_EQ(told, 1);
    ASSERT_EQ(centres.size(), 11u);
    // The clip slides the figure one way: file j shows a later clip time than file j - 1.
    const double direction = centres.back() > centres.front() ? 1 : -1;
    // Multiplying by the direction makes a step forward positive either way: centres 102 and then
    // 100 on a leftward slide give -1 * -2 = 2. Two files with the same picture give 0 and fail,
    // as do two that were swapped.
    for (size_t j = 1; j < centres.size(); ++j)
        EXPECT_GT(direction * (centres[j] - centres[j - 1]), 0.5) << "file " << j << " against file " << j - 1;
}

// A busy generator still acknowledges the request and only then refuses it, so the host sees a
// pair of messages per refused request. The still request is refused with the same text as the GIF
// request.
TEST_F(GifGeneratorTest, BusyRequestsAreRefusedAfterTheAcknowledgement) {
    const std::string pack = host_.answers["_getCurrentGifBundlePath"];
    gen_->MargeGifFromNative("first");
    // A few steps bring the first render under way, so the next two requests arrive in the middle
    // of it.
    Engine::StepFrames(5);
    gen_->MargeGifFromNative("second");
    gen_->MargePngFromNative("third");
    ASSERT_TRUE(RunUntilReload());
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"_margeGifFromNativeReceived(" + pack + ")",
                                                    "_margeGifFromNativeReceived(" + pack + ")",
                                                    "_margeGifFromNativeError(MargeGifFromNative Gif Rending now ..)",
                                                    "_margeGifFromNativeReceived(" + pack + ")",
                                                    "_margeGifFromNativeError(MargeGifFromNative Gif Rending now ..)",
                                                    "_unityReloadData(" + Out() + ")"}));
    EXPECT_EQ(OutFiles(), Frames(10)) << "the running render went on";
}

TEST_F(GifGeneratorTest, MovieRequestsGoThroughTheMakerAndHoldTheBusyState) {
    std::vector<std::pair<GifGenerator::MovieRequest, std::string>> started;
    std::function<void(const std::string&)> finish;
    int stopped = 0;
    // The fake maker notes the request and keeps the completion callback, so the test decides when
    // the movie ends. Returning true tells the generator that a movie has started.
    GifGenerator::movieSeam().start = [&](GameObject*, GifGenerator::MovieRequest r, const std::string& path, auto done) {
        started.emplace_back(r, path);
        finish = done;
        return true;
    };
    GifGenerator::movieSeam().stop = [&](GameObject*) { ++stopped; };
    // The first request starts the movie and the next two meet the busy state. The GIF request is
    // refused with a text that starts with MargeMP4FromNative, which tells this case apart from a
    // refusal during a GIF render.
    gen_->Marge1_1MP4FromNative("m1");
    gen_->Marge16_9MP4FromNative("m2");
    gen_->MargeGifFromNative("g");
    EXPECT_EQ(Texts("_margeGifFromNativeError"),
              (std::vector<std::string>{"Marge16_9MP4FromNative MP4 Rending now ..", "MargeMP4FromNative Gif Rending now .."}));
    // The refused movie request must not have reached the maker.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, GifGenerator::MovieRequest::Square1_1MP4);
    // Completion clears the busy flag and passes the movie's path to the host through the same
    // reload call that a GIF render uses for its folder.
    finish("/movies/share.mp4");
    EXPECT_FALSE(gen_->mBRenderMP4Now);
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{"/movies/share.mp4"}));
    finish("/late.mp4");
    EXPECT_EQ(Texts("_unityReloadData").size(), 1u) << "a completion comes once";

    // A GIF request by the recording kit during a movie ends both.
    gen_->Marge1_1MP4FromNative("m3");
    // By now finish holds the callback of m3. Calling it after this request shows that a
    // completion belonging to an ended movie no longer reaches the host.
    gen_->Marge1_1GIFFromNative("g2");
    EXPECT_EQ(Texts("_margeGifFromNativeError").back(), "Marge1_1GIFFromNative Rending now ..");
    EXPECT_FALSE(gen_->mBRenderMP4Now);
    finish("/cancelled.mp4");
    EXPECT_EQ(Texts("_unityReloadData").size(), 1u) << "a stopped movie's completion is ignored";

    // No movie generator behind the seam.
    GifGenerator::movieSeam().start = [](GameObject*, GifGenerator::MovieRequest, const std::string&, auto) { return false; };
    gen_->Marge1_1MP4FromNative("m4");
    EXPECT_EQ(Texts("_margeGifFromNativeError").back(), "MargeMP4FromNative MovieGenerator is null ..");
    EXPECT_FALSE(gen_->mBRenderMP4Now);
}

TEST_F(GifGeneratorTest, StopRecordingMidRenderEndsSilentlyAndKeepsTheAvatar) {
    gen_->MargeGifFromNative("g");
    // Three files out of eleven put the stop in the middle of the render.
    ASSERT_TRUE(Engine::StepUntil([&] { return OutFiles().size() >= 3; }, 100));
    gen_->StopRecording();
    // The list is taken directly after the stop and must not grow, so a frame that was still being
    // written may not land once StopRecording has returned.
    const auto written = OutFiles();
    Engine::StepFrames(40);
    EXPECT_EQ(OutFiles(), written) << "no frame after the stop";
    EXPECT_TRUE(Texts("_unityReloadData").empty());
    EXPECT_TRUE(Texts("_margeGifFromNativeError").empty());
    EXPECT_FALSE(gen_->mGifIsGeneratoring);
    ASSERT_TRUE(Character::user) << "the avatar is taken out of the template copy before it goes";

    // The next request renders a whole set again.
    gen_->MargeGifFromNative("again");
    // No clearing of the calls is needed here, because the stopped render sent no reload, as
    // checked above.
    ASSERT_TRUE(RunUntilReload());
    EXPECT_EQ(OutFiles(), Frames(10));
}

// Covers the gap between asking for the avatar's assembly and its answer. A stop in that gap must
// keep the answer from starting the render.
TEST_F(GifGeneratorTest, ACancelledRequestIgnoresItsLateAssembly) {
    gen_->MargeGifFromNative("g");
    Engine::Step();  // the task made the avatar and asked for its assembly
    ASSERT_TRUE(Character::user);
    gen_->StopRecording();
    // Gives the assembly time to finish after the stop; without these steps the checks below would
    // pass before it could do any harm.
    Engine::StepFrames(40);
    EXPECT_TRUE(OutFiles().empty());
    EXPECT_TRUE(Texts("_unityReloadData").empty());
    EXPECT_FALSE(gen_->mGifIsGeneratoring);
    EXPECT_FALSE(gen_->mGo);
}

TEST_F(GifGeneratorTest, OldFramesGoAndAStillLeavesExactlyTwo) {
    fs::create_directories(Out());
    // Thirty old files reach past the eleven new ones, so 11.png to 29.png have to be deleted,
    // while 0.png to 10.png could pass by being overwritten. The text file shows that the cleaning
    // leaves other names alone.
    for (int i = 0; i < 30; ++i) std::ofstream(fs::path(Out()) / (std::to_string(i) + ".png")) << "old";
    std::ofstream(fs::path(Out()) / "notes.txt") << "not a frame";
    gen_->MargeGifFromNative("g");
    ASSERT_TRUE(RunUntilReload());
    auto want = Frames(10);
    want.insert("notes.txt");
    EXPECT_EQ(OutFiles(), want);

    // Otherwise the reload of the GIF render would end the next wait before the still is made.
    host_.calls.clear();
    gen_->MargePngFromNative("still");
    ASSERT_TRUE(RunUntilReload());
    // A still writes 0.png and 1.png, so 2.png to 10.png of the GIF before it must be gone.
    want = Frames(1);
    want.insert("notes.txt");
    EXPECT_EQ(OutFiles(), want);
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{Out()}));
}

TEST_F(GifGeneratorTest, AFrameThatCannotBeWrittenEndsTheRender) {
    // An image cannot be written over a folder of that name, which makes exactly this frame fail
    // while the ones before it succeed.
    fs::create_directories(fs::path(Out()) / "4.png");  // a folder where frame 4 should go
    gen_->MargeGifFromNative("g");
    ASSERT_TRUE(RunUntilReload());
    // Further steps would bring out a second error, a second reload or a later frame if the render
    // had gone on.
    Engine::StepFrames(30);
    const auto errors = Texts("_margeGifFromNativeError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("4.png"), std::string::npos) << errors[0];
    // The reload still comes so that the host stops waiting, but its text is empty instead of
    // naming the folder.
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{""})) << "no folder with a hole is announced";
    EXPECT_FALSE(gen_->mGifIsGeneratoring);
    EXPECT_FALSE(fs::exists(fs::path(Out()) / "5.png"));
}

TEST_F(GifGeneratorTest, PreparationFailuresTellTheHostInTheirOrder) {
    // The flags after the length leave parts out of the template: with the first one false the
    // generator finds no recording scenario, with the second one false it finds no recorder on the
    // camera.
    WritePack("plain_scenario", GifTemplate("plain_scenario", 1.0f, false));
    WritePack("no_recorder", GifTemplate("no_recorder", 1.0f, true, false));
    struct Case {
        std::string pack, width;
        std::vector<std::string> protocolTail;
    };
    // The order within each tail matters. The template without a recording scenario sends the
    // reload ahead of the error, the others send the error first.
    const std::vector<Case> cases = {
        {"missing_pack", "128", {"_margeGifFromNativeError(MargeGifFromNative obj==null)", "_unityReloadData()"}},
        {"plain_scenario", "128", {"_unityReloadData()", "_margeGifFromNativeError(MargeGifFromNative mRecordingScenario == null)"}},
        {"no_recorder", "128", {"_margeGifFromNativeError(MargeGifFromNative cameraRecorder == null)", "_unityReloadData()"}},
        {"gif_one_second", "12a", {"_margeGifFromNativeError(MargeGifFromNative frame size is not valid)", "_unityReloadData()"}},
        // Frame sides above 4096 are refused before any memory is taken for them, as is a side of 0.
        {"gif_one_second", "4097", {"_margeGifFromNativeError(MargeGifFromNative frame size is not valid)", "_unityReloadData()"}},
        {"gif_one_second", "0", {"_margeGifFromNativeError(MargeGifFromNative frame size is not valid)", "_unityReloadData()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        host_.calls.clear();
        UsePack(c.pack);
        // Only the width varies and the height stays valid, so one bad side is enough for a
        // refusal. The value 12a shows that leading digits followed by a letter do not count as a
        // number.
        host_.answers["_getCurrentGifFrameWidth"] = c.width;
        gen_->MargeGifFromNative("g");
        ASSERT_TRUE(RunUntilReload());
        // Read as soon as the reload is seen, so an error that follows the reload has to arrive
        // within the same engine step.
        auto p = Protocol();
        ASSERT_EQ(p.size(), 3u);
        // The first entry is the acknowledgement, which comes even when the preparation fails, and
        // is skipped in the comparison.
        EXPECT_EQ(std::vector<std::string>(p.begin() + 1, p.end()), c.protocolTail);
        EXPECT_FALSE(gen_->mGifIsGeneratoring);
    }
}

TEST_F(GifGeneratorTest, GalleryTemplatesRenderWithoutTheStickerProfile) {
    WritePack("x_avatar_gallery", GifTemplate("x_avatar_gallery", 1.0f));
    for (const std::string name : {"gif_one_second", "x_avatar_gallery"}) {
        UsePack(name);
        host_.calls.clear();
        gen_->MargeGifFromNative("g");
        // The camera is examined while the render runs, as it is part of the scenario in use. The
        // file count alone would not do in the second pass, since the frames of the first may
        // still lie in the folder, so mGo is required as well.
        ASSERT_TRUE(Engine::StepUntil([&] { return gen_->mGo && OutFiles().size() >= 2; }, 100));
        auto* post = gen_->mRecordingScenario->recordCamera->gameObject()->GetComponent<PostProcessingBehaviour>();
        if (name == "x_avatar_gallery") {
            EXPECT_EQ(post, nullptr);
        } else {
            ASSERT_NE(post, nullptr);
            ASSERT_TRUE(post->profile);
            EXPECT_EQ(post->profile->name, "StickerProcessingProfile");
        }
        // The render has to end before the next pass, or the next request would be refused as
        // busy.
        ASSERT_TRUE(RunUntilReload());
    }
}

TEST_F(GifGeneratorTest, OneFrameMatchesReference) {
    gen_->MargeGifFromNative("g");
    ASSERT_TRUE(RunUntilReload());
    // The macro has to expand to a string literal, because it is joined with the rest of the path
    // at compile time.
    const std::string golden = TAVIMO_SOURCE_DIR "/tests/render/golden/gif_frame5_128.png";
    DecodedImage frame, first;
    ASSERT_TRUE(DecodeImage(ReadFile(fs::path(Out()) / "5.png"), frame));
    ASSERT_TRUE(DecodeImage(ReadFile(fs::path(Out()) / "0.png"), first));
    // In update mode the test stores the new frame and returns without comparing, so a pass in
    // that mode says nothing about the look.
    if (std::getenv("TAVIMO_UPDATE_GOLDEN")) {
        fs::copy_file(fs::path(Out()) / "5.png", golden, fs::copy_options::overwrite_existing);
        return;
    }
    DecodedImage ref;
    ASSERT_TRUE(DecodeImage(ReadFile(golden), ref)) << "missing reference " << golden;
    // A difference of one step in every channel gives a mean of 1.0 and still passes; a figure
    // that has moved has to give more.
    EXPECT_LE(MeanDiff(frame.rgba, ref.rgba), kTolerance);
    // Sensitivity: the first frame shows the figure elsewhere.
    EXPECT_GT(MeanDiff(first.rgba, ref.rgba), kTolerance);
}

TEST_F(GifGeneratorTest, AnAvatarWithoutEyesGivesOneFrameAndCompletes) {
    auto eyeless = AvatarTemplate(false);
    ASSERT_TRUE(eyeless);
    // Replaced before the first request, so the avatar is built from the eyeless template from the
    // start.
    CharacterSpawner::instance()->femaleTemplatePrefab = CharacterSpawner::instance()->maleTemplatePrefab = eyeless;
    const std::string pack = host_.answers["_getCurrentGifBundlePath"];
    gen_->MargeGifFromNative("g");
    ASSERT_TRUE(RunUntilReload());
    // A few more steps show that no late frame and no second message follow the completion.
    Engine::StepFrames(5);
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"_margeGifFromNativeReceived(" + pack + ")", "_unityReloadData(" + Out() + ")"}));
    // The render counts as complete and not as failed: the host gets the folder without an error,
    // though it holds 0.png alone.
    EXPECT_EQ(OutFiles(), Frames(0));
    EXPECT_FALSE(gen_->mGifIsGeneratoring);
    ASSERT_TRUE(Character::user);
    EXPECT_EQ(Character::user->transform()->parent(), nullptr);
}

TEST_F(GifGeneratorTest, AHeadPoseStillRebuildsTheAvatar) {
    gen_->MargeGifFromNative("g");
    ASSERT_TRUE(RunUntilReload());
    // The Ref does not keep the character alive; it turns false once the object is destroyed,
    // which is how the check below sees the rebuild.
    platform::Ref<Character> before = Character::user;
    ASSERT_TRUE(before);
    host_.calls.clear();
    // The pack answer is unchanged, so the argument is what makes this request a head pose.
    gen_->MargePngFromNative("x_head_pose_1");
    ASSERT_TRUE(RunUntilReload());
    EXPECT_EQ(OutFiles(), Frames(1));
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{Out()}));
    EXPECT_FALSE(before) << "the old avatar went";
    EXPECT_TRUE(Character::user) << "a new one was made for the still";
}

// The avatar image pass as MediaBoot wires it: the user's avatar rebuilt by the spawner and posed by live play.
TEST_F(GifGeneratorTest, TheImageTakerPosesTheRebuiltUserAvatar) {
    auto tpl = BuildModelTemplate(GifTemplate("picture", 1.0f), "picture");
    ASSERT_TRUE(tpl);
    auto* taker = GameObject::Create("ImageTaker")->AddComponent<Tavimo::GIF::ImageTaker>();
    // Width 96 and height 40 give an image of 96 by 96, as checked at the end: the avatar pass
    // makes a square from the width.
    taker->tasks = {{96, 40, "me.png", "picture"}};
    taker->femaleTemplates = taker->maleTemplates = {tpl};
    Engine::Step();  // Start: the save folder
    gen_->MargeGifFromNative("g");  // the user's avatar is made once by a render
    ASSERT_TRUE(RunUntilReload());
    platform::Ref<Character> before = Character::user;
    taker->StartTakingAvatar();
    // The folder already ends with a separator, so the file name is simply appended. It is set in
    // Start, so it can be read only after the step above.
    const std::string path = taker->saveFolder + "me.png";
    ASSERT_TRUE(Engine::StepUntil([&] { return !host_.CallsOf("_unityAvatatPath").empty(); }, 60));
    EXPECT_EQ(Texts("_unityAvatatPath"), (std::vector<std::string>{path}));
    EXPECT_FALSE(before) << "the pass rebuilds the avatar";
    ASSERT_TRUE(Character::user);
    auto* player = Character::user->animationPlayer.get();
    ASSERT_TRUE(player);
    // Checked before its name is read, since a player with nothing playing would give null here.
    ASSERT_TRUE(player->GetPlayingState());
    EXPECT_EQ(player->GetPlayingState()->name(), "gif_body") << "the scenario was played on the avatar";
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(ReadFile(path), img));
    EXPECT_EQ(img.width, 96);
    EXPECT_EQ(img.height, 96);
}

TEST_F(GifGeneratorTest, TheDeveloperToolMakesTheFirstPoseOfEveryTemplate) {
    PackWriter w;
    std::string why;
    for (const std::string name : {"dev_a", "dev_b"}) {
        auto glb = ExportGlb(GifTemplate(name, 1.0f), &why);
        ASSERT_FALSE(glb.empty()) << why;
        w.Add(name, AssetKind::GameObject, name + ".glb", glb);
    }
    ASSERT_TRUE(w.WriteFile((dir_ / "packs" / "dev").string(), &why)) << why;
    UsePack("dev");
    gen_->creatAnimationPng("");
    // Two reloads alone could be seen while the tool is still finishing, so the wait also asks for
    // the busy flag to clear.
    ASSERT_TRUE(Engine::StepUntil([&] { return host_.CallsOf("_unityReloadData").size() >= 2 && !gen_->mGifIsGeneratoring; }, 200));
    // The tool appends gif/ directly to the host's path, so a path ending in out gives
    // outgif/dev_a. That folder is a neighbour of the normal one but still inside dir_, so the
    // teardown removes it.
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{Out() + "gif/dev_a", Out() + "gif/dev_b"}));
    for (const std::string name : {"dev_a", "dev_b"}) EXPECT_TRUE(fs::is_regular_file(Out() + "gif/" + name + "/0.png")) << name;
    EXPECT_TRUE(Texts("_margeGifFromNativeError").empty());
}

// The tool goes through the whole pack: one still (0.png only) per template, each folder announced in pack
// order once its still is written; other assets of the pack are passed over; the generator stays busy (a GIF
// request is refused) until the last still, and the total time is logged once.
TEST_F(GifGeneratorTest, TheDeveloperToolGoesThroughEveryTemplateOneStillEach) {
    LogCapture log;
    PackWriter w;
    std::string why;
    // The names are not in alphabetical order, so the comparison of the folders tells pack order
    // from sorted order.
    const std::vector<std::string> names = {"dev_c", "dev_a", "dev_b"};
    for (const std::string& name : names) {
        auto glb = ExportGlb(GifTemplate(name, 1.0f), &why);
        ASSERT_FALSE(glb.empty()) << why;
        w.Add(name, AssetKind::GameObject, name + ".glb", glb);
        // Placed between two templates, so the tool has to step over the text asset and carry on
        // with dev_b.
        if (name == "dev_a") w.Add("notes", AssetKind::TextAsset, "notes.txt", std::string("not a template"));
    }
    ASSERT_TRUE(w.WriteFile((dir_ / "packs" / "dev3").string(), &why)) << why;
    UsePack("dev3");
    gen_->creatAnimationPng("");
    // Stops after the first of the three stills, when two templates are still waiting and the
    // generator must count as busy.
    ASSERT_TRUE(Engine::StepUntil([&] { return !host_.CallsOf("_unityReloadData").empty(); }, 200));
    EXPECT_TRUE(gen_->mGifIsGeneratoring) << "more templates are queued";
    gen_->MargeGifFromNative("busy");
    EXPECT_EQ(Texts("_margeGifFromNativeError"), (std::vector<std::string>{"MargeGifFromNative Gif Rending now .."}));
    ASSERT_TRUE(Engine::StepUntil([&] { return !gen_->mGifIsGeneratoring; }, 400));
    Engine::StepFrames(5);
    std::vector<std::string> folders;
    for (const std::string& name : names) folders.push_back(Out() + "gif/" + name);
    EXPECT_EQ(Texts("_unityReloadData"), folders);
    for (const std::string& folder : folders) {
        std::set<std::string> files;
        // Unlike OutFiles, this iterator throws when the folder is missing, so an absent folder
        // fails the test instead of reading as empty.
        for (const auto& e : fs::directory_iterator(folder)) files.insert(e.path().filename().string());
        EXPECT_EQ(files, (std::set<std::string>{"0.png"})) << folder;
        DecodedImage img;
        ASSERT_TRUE(DecodeImage(ReadFile(folder + "/0.png"), img)) << folder;
        EXPECT_EQ(img.width, kSide);
    }
    EXPECT_EQ(log.Count("渲染单帧总共花费"), 1);
}

}  // namespace
