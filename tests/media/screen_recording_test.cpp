// The screen recorders end to end: ReplayCamComponent with RecordComponent, ARReplayCam and FilmRePlayCam
// record solid-colour cameras through the recording kit into real MP4 files, read back with ffprobe.
#include "render/RenderFixture.h"

#include <cmath>
#include <unistd.h>

#include "avatar/AvatarBoot.h"
#include "frame/Singletons.h"
#include "media/ARReplayCam.h"
#include "media/FilmRePlayCam.h"
#include "media/MediaBoot.h"
#include "media/RecordComponent.h"
#include "media/ReplayCamComponent.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/WavDecoder.h"
#include "platform/recording/MP4Recorder.h"
#include "support/FakeHost.h"
#include "support/MediaProbe.h"

namespace {

using namespace rendertest;
namespace fs = std::filesystem;
using platform::recording::MP4Recorder;

std::shared_ptr<AudioClip> SineClip(float seconds, float amplitude) {
    std::vector<float> s;
    for (int f = 0; f < static_cast<int>(48000 * seconds); ++f) s.push_back(amplitude * std::sin(2 * 3.14159265f * 440 * f / 48000));
    auto clip = std::make_shared<AudioClip>();
    clip->name = "music";
    clip->format = "wav";
    clip->bytes = EncodeWav16(s, 48000, 1);
    return clip;
}

// The loudest sound of a file's audio stream in dB, through ffmpeg's volumedetect (-200 when none is found).
double MaxVolume(const std::string& file) {
    // ffmpeg writes the filter's report to stderr at info level, so the command needs both the
    // verbosity setting and the redirection for the text to be captured.
    const std::string out = mediaprobe::Run("ffmpeg -v info -nostats -i " + mediaprobe::Quote(file) + " -af volumedetect -f null - 2>&1");
    const auto at = out.find("max_volume:");
    // 11 is the length of the label searched for. From "max_volume: -6.0 dB" stod skips the space,
    // reads -6.0 and stops at the unit.
    return at == std::string::npos ? -200 : std::stod(out.substr(at + 11));
}

// Gives each test its own directory, a fake host that records calls, and the registered avatar and
// media types. A recording is finished by worker threads, so a test stops it, calls Finish and
// only then looks at the file or the host's notices.
class ScreenRecordingTest : public RenderTest {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's files. The directory is emptied first, because a process id can be reused after
        // a run that did not clean up.
        dir_ = fs::temp_directory_path() / ("tavimo_screenrec_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        App::SetPersistentDataPath(dir_.string());
        RenderTest::SetUp();
        AvatarBoot::Register();
        MediaBoot::Register();
        // The default status lets the watermark show. Tests that need it hidden change this answer
        // before they start recording.
        host_.answers["_getWaterMaskStatus"] = "0";
        // Starts as true so that a test can see a recording start switch it off.
        Singleton::GetInstance()->mBGIFRenderNow = true;
    }
    void TearDown() override {
        // Workers may still be writing when a test ends early, so they are given up to 20 seconds
        // before the engine is torn down and their directory is removed.
        MP4Recorder::WaitForWorkers(20);
        // The microphone's source file is a static setting that outlives the fixture, and one test
        // points it into the directory removed below.
        platform::Microphone::SetSourceFile("");
        RenderTest::TearDown();
        std::error_code ec;
        // The overload with an error code does not throw, so a failed removal cannot turn a
        // finished test into an error.
        fs::remove_all(dir_, ec);
    }
    // Lets the workers finish and the completions arrive on the main thread.
    void Finish() {
        // Waiting alone is not enough: the completion handlers run on the main thread, during the
        // Step that follows. A failed ASSERT leaves only this helper, and the calling test carries
        // on to its own checks.
        ASSERT_TRUE(MP4Recorder::WaitForWorkers(20));
        Engine::Step();
    }
    // With nothing else drawn, the background colour fills the frame, which lets a test tell from
    // a pixel which camera was filmed. Without a parent the camera stays where MakeCamera put it.
    Camera* ColourCamera(const std::string& name, Color colour, Transform* parent = nullptr) {
        Camera* cam = MakeCamera();
        cam->gameObject()->SetName(name);
        if (parent) cam->transform()->SetParent(parent);
        cam->backgroundColor = colour;
        return cam;
    }
    // Returns one entry for each call of that name, in the order CallsOf gives them, so the size
    // is the number of calls. A call that carried no text still gets an entry.
    std::vector<std::string> Texts(const std::string& call) const {
        std::vector<std::string> out;
        for (auto& c : host_.CallsOf(call)) out.push_back(c.texts.empty() ? "" : c.texts[0]);
        return out;
    }
    // A file without a video stream gives 0 x 0, so the caller's size comparison fails with
    // readable numbers instead of following a null pointer.
    std::pair<int, int> VideoSizeOf(const std::string& file) {
        const auto probe = mediaprobe::Streams(file);
        const auto* v = mediaprobe::Stream(probe, "video");
        if (!v) return {0, 0};
        return {(*v)["width"].get<int>(), (*v)["height"].get<int>()};
    }
    testhost::FakeHost host_;
    fs::path dir_;
};

// ---- ReplayCamComponent

struct SizeCase {
    const char* name;
    // The asked size is used by the ReplayCamComponent cases only. The size tables for the other
    // two recorders leave it at 0 because their VideoSize takes just the screen.
    int screenW, screenH, askedW, askedH, videoW, videoH;
};

TEST_F(ScreenRecordingTest, ReplayCamSizesAreTheScreensWhenUnsetAndEvenAlways) {
    // Each side is settled on its own and then raised to an even number: 721 becomes 722, and a
    // negative width takes the screen's 200 while the asked height of 64 stays.
    const SizeCase cases[] = {
        {"odd size raised", 1080, 1920, 721, 1279, 722, 1280},
        {"0x0 is the screen made even", 255, 129, 0, 0, 256, 130},
        {"negative width is the screen's", 200, 100, -1, 64, 200, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App::SetScreenSize(c.screenW, c.screenH);
        auto* go = GameObject::Create(c.name);
        auto* rc = go->AddComponent<ReplayCamComponent>();
        rc->recordAudio = false;
        std::string path;
        // The handler writes into a local of this loop pass, so the recording must be finished and
        // the component destroyed before the pass ends.
        rc->handleEndRecording.Subscribe([&](std::string p) { path = p; });
        rc->StartRecording({ColourCamera("cam", {0, 1, 0, 1})}, c.askedW, c.askedH);
        ASSERT_TRUE(rc->IsRecording());
        EXPECT_EQ(rc->videoWidth, c.videoW);
        EXPECT_EQ(rc->videoHeight, c.videoH);
        Engine::StepFrames(2);
        rc->StopRecording();
        Finish();
        ASSERT_FALSE(path.empty());
        // The fields checked above are only what the component intends. This reads the size back
        // from the encoded file.
        EXPECT_EQ(VideoSizeOf(path), std::make_pair(c.videoW, c.videoH));
        DestroyImmediate(go);
    }
}

TEST_F(ScreenRecordingTest, ReplayCamDoubleStartStopWithoutRecordingAndNoCamera) {
    auto* rc = GameObject::Create("Rec")->AddComponent<ReplayCamComponent>();
    rc->recordAudio = false;
    int begun = 0;
    std::vector<std::string> ended;
    rc->handleBeginRecording.Subscribe([&] { ++begun; });
    rc->handleEndRecording.Subscribe([&](std::string p) { ended.push_back(p); });
    LogCapture log;

    // A stop with nothing running must do no more than log: neither event may fire.
    rc->StopRecording();
    EXPECT_EQ(log.Count("no start recording"), 1);
    EXPECT_EQ(begun, 0);
    EXPECT_TRUE(ended.empty());

    // Slots without a live camera only: refused before anything starts.
    Camera* gone = ColourCamera("gone", {1, 0, 0, 1});
    DestroyImmediate(gone->gameObject());
    rc->StartRecording({Ref<Camera>(), Ref<Camera>(gone)}, 64, 64);
    EXPECT_EQ(log.Count(LogLevel::Error, "record camera is null"), 1);
    EXPECT_FALSE(rc->IsRecording());
    EXPECT_EQ(begun, 0);

    Camera* cam = ColourCamera("cam", {1, 0, 0, 1});
    // An empty slot beside a live camera is accepted. The start is refused only when no slot holds
    // a live one.
    rc->StartRecording({Ref<Camera>(), Ref<Camera>(cam)}, 64, 64);
    EXPECT_TRUE(rc->IsRecording());
    // A second start while recording leaves the running one alone and only warns, so begun stays
    // at 1 and a single file arrives at the end.
    rc->StartRecording();
    EXPECT_EQ(log.Count(LogLevel::Warning, "recoding..."), 1);
    EXPECT_EQ(begun, 1);
    Engine::StepFrames(3);
    rc->StopRecording();
    EXPECT_TRUE(ended.empty()) << "the file arrives later, on a frame";
    Finish();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(fs::exists(ended[0]));
    EXPECT_EQ(log.Count("Saved recording to: " + ended[0]), 1);
}

// Sound from a source with a clip, or from the microphone (the host's WAV file): both reach the file.
TEST_F(ScreenRecordingTest, ReplayCamRecordsTheSourceOrTheMicrophone) {
    const auto micFile = dir_ / "mic.wav";
    {
        std::vector<float> s(48000, 0.0f);
        // One second of a 300 Hz tone at half amplitude, as loud as the game source's clip, so
        // both cases can share one volume limit.
        for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2 * 3.14159265f * 300 * i / 48000.0f);
        const auto bytes = EncodeWav16(s, 48000, 1);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the microphone is pointed at it.
        std::ofstream(micFile, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    platform::Microphone::SetSourceFile(micFile.string());
    struct Case {
        const char* name;
        bool microphone;
    };
    for (const Case c : {Case{"game source", false}, Case{"microphone", true}}) {
        SCOPED_TRACE(c.name);
        auto* go = GameObject::Create(c.name);
        auto* rc = go->AddComponent<ReplayCamComponent>();
        rc->recordMicrophone = c.microphone;
        AudioSource* music = nullptr;
        if (!c.microphone) {
            music = GameObject::Create("Music")->AddComponent<AudioSource>();
            music->clip = SineClip(1, 0.5f);
            music->loop = true;
            music->Play();
        }
        std::string path;
        rc->handleEndRecording.Subscribe([&](std::string p) { path = p; });
        // In the microphone case music is null, and the recorder has to provide a source of its
        // own, which the next checks look at.
        rc->StartRecording({ColourCamera("cam", {0, 0, 1, 1})}, Ref<AudioSource>(music), 64, 64);
        ASSERT_TRUE(rc->IsRecording());
        ASSERT_TRUE(rc->microphoneSource);
        EXPECT_FALSE(rc->microphoneSource->mute) << "the recording hears the source";
        // The condition only bites in the microphone case. For the game source c.microphone is
        // false, so the check passes whatever the listener hears.
        EXPECT_FALSE(rc->microphoneSource->audibleToListener() && c.microphone) << "the listener does not hear the microphone";
        if (c.microphone) {
            EXPECT_FALSE(rc->microphoneSource->isPlaying()) << "waits for the microphone's first sample";
            Engine::StepFrames(2);
            EXPECT_TRUE(rc->microphoneSource->isPlaying());
            EXPECT_TRUE(rc->microphoneSource->loop);
            // The microphone's clip holds ten seconds: 10 * 48000 = 480000 frames. The source
            // loops over it, so it can go on playing past the clip's end.
            EXPECT_EQ(rc->microphoneSource->clip->decoded->frames(), 10 * 48000);
        }
        Engine::StepFrames(30);
        rc->StopRecording();
        if (c.microphone) {
            EXPECT_TRUE(rc->microphoneSource->mute);
        }
        Finish();
        ASSERT_FALSE(path.empty());
        const auto probe = mediaprobe::Streams(path);
        const auto* a = mediaprobe::Stream(probe, "audio");
        ASSERT_TRUE(a) << probe.dump();
        EXPECT_EQ((*a)["codec_name"], "aac");
        EXPECT_EQ((*a)["sample_rate"], "48000");
        EXPECT_EQ((*a)["channels"], 2);
        // Half amplitude is 20 * log10(0.5), about -6.02 dB. The limit of -12 leaves room for
        // encoding loss, while a silent track or the -200 fallback fails.
        EXPECT_GT(MaxVolume(path), -12.0) << "a 0.5 sine is about -6 dB";
        // The microphone is shut off by its own call, made here while the component still exists.
        rc->StopMicrophone();
        DestroyImmediate(go);
    }
}

TEST_F(ScreenRecordingTest, ReplayCamWithSoundButNoSourceStillWritesAPlayableFile) {
    auto* rc = GameObject::Create("Rec")->AddComponent<ReplayCamComponent>();
    std::string path;
    rc->handleEndRecording.Subscribe([&](std::string p) { path = p; });
    // recordAudio keeps its default here and no source is passed, which is what sets this test
    // apart from the video-only ones.
    rc->StartRecording({ColourCamera("cam", {0, 1, 0, 1})}, 32, 32);
    Engine::StepFrames(30);
    rc->StopRecording();
    Finish();
    ASSERT_FALSE(path.empty());
    // Nothing to hear: the video alone, whole.
    const auto probe = mediaprobe::Streams(path);
    const auto* v = mediaprobe::Stream(probe, "video");
    ASSERT_TRUE(v) << probe.dump();
    // ffprobe reports the count as text. 30 steps must give 30 frames, so none may be dropped
    // while the recorder has no sound to write.
    EXPECT_EQ((*v)["nb_read_frames"], "30");
    EXPECT_EQ(mediaprobe::Stream(probe, "audio"), nullptr);
}

// ---- RecordComponent: the watermark rule and the host notice

TEST_F(ScreenRecordingTest, RecordComponentWatermarkFollowsTheHostsStatus) {
    struct Case {
        const char* status;
        bool shown;
    };
    // Only the exact status 1 hides the mark. Other answers, even the word true, leave it showing.
    for (const Case c : {Case{"1", false}, Case{"0", true}, Case{"", true}, Case{"true", true}}) {
        SCOPED_TRACE(std::string("status '") + c.status + "'");
        host_.answers["_getWaterMaskStatus"] = c.status;
        // The fake host is shared by the loop's passes, so earlier notices are cleared to let the
        // count of one below hold for this case alone.
        host_.calls.clear();
        auto* go = GameObject::Create("Recorder");
        auto* mark = GameObject::Create("WaterMark");
        auto* rc = go->AddComponent<ReplayCamComponent>();
        rc->recordAudio = false;
        rc->recordCameras = {ColourCamera("cam", {1, 1, 0, 1})};
        rc->videoWidth = rc->videoHeight = 32;
        auto* record = go->AddComponent<RecordComponent>();
        record->waterMaskGo = mark;
        record->Awake();  // scene data would set the mark before creation
        EXPECT_FALSE(mark->activeSelf());
        record->StartRecord();
        EXPECT_EQ(mark->activeSelf(), c.shown);
        Engine::StepFrames(2);
        // Checked again after two frames, since an update could change the mark after the start
        // had set it.
        EXPECT_EQ(mark->activeSelf(), c.shown);
        record->StopRecord();
        EXPECT_FALSE(mark->activeSelf());
        Finish();
        const auto notices = Texts("_switchFlashLights");
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(fs::exists(notices[0])) << notices[0];
        // The last .mp4 must begin four characters before the end, which means the reported path
        // ends with it.
        EXPECT_EQ(notices[0].rfind(".mp4"), notices[0].size() - 4);
        DestroyImmediate(go);
        DestroyImmediate(mark);
    }
}

TEST_F(ScreenRecordingTest, RecordComponentListensOnlyWhileEnabled) {
    auto* go = GameObject::Create("Recorder");
    auto* rc = go->AddComponent<ReplayCamComponent>();
    rc->recordAudio = false;
    rc->recordCameras = {ColourCamera("cam", {1, 1, 0, 1})};
    rc->videoWidth = rc->videoHeight = 32;
    auto* record = go->AddComponent<RecordComponent>();
    record->StartRecord();
    Engine::Step();
    // The component is disabled while the recording runs. The StopRecord call after it still ends
    // the recording, but the completion no longer reaches the host.
    record->SetEnabled(false);
    record->StopRecord();
    Finish();
    EXPECT_TRUE(Texts("_switchFlashLights").empty());
}

// ---- ARReplayCam

TEST_F(ScreenRecordingTest, SizeTablesOfTheArAndFilmRecorders) {
    // Worked sizes: 1080 x 2340 scaled to a width of 480 gives 2340 * 480 / 1080 = 1040. For 1920
    // the result is 853.3, cut to 853 and raised to the even 854. The 600 x 900 screen comes out
    // at two thirds, 400 x 600.
    const SizeCase ar[] = {{"tall phone", 1080, 2340, 0, 0, 480, 1040},
                           {"1080p: 853 raised to 854", 1080, 1920, 0, 0, 480, 854},
                           {"small screen", 600, 900, 0, 0, 400, 600},
                           {"odd two thirds", 601, 901, 0, 0, 400, 600}};
    for (const auto& c : ar) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        ARReplayCam::VideoSize(c.screenW, c.screenH, w, h);
        EXPECT_EQ(w, c.videoW);
        EXPECT_EQ(h, c.videoH);
    }
    // The film recorder has its own scale: 1080 x 1920 is halved, while 1440 x 2560 comes out at
    // two thirds, where 1706.67 is cut to 1706. The expected sides are even here too, also for the
    // odd screens.
    const SizeCase film[] = {{"1080p", 1080, 1920, 0, 0, 540, 960},
                             {"1440p", 1440, 2560, 0, 0, 960, 1706},
                             {"odd width raised", 1081, 1920, 0, 0, 540, 960},
                             {"odd height raised", 720, 1281, 0, 0, 540, 960}};
    for (const auto& c : film) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        FilmRePlayCam::VideoSize(c.screenW, c.screenH, w, h);
        EXPECT_EQ(w, c.videoW);
        EXPECT_EQ(h, c.videoH);
    }
}

// Adds an ARReplayCam with a rig of two cameras, a red BackgroundCamera and a blue ARCameraCamera,
// and a watermark object. The different colours let a test prove which camera reached the file.
class ArReplayCamTest : public ScreenRecordingTest {
protected:
    void SetUp() override {
        ScreenRecordingTest::SetUp();
        // This screen gives the 480 x 854 video that the pixel check in the first test counts on.
        App::SetScreenSize(1080, 1920);
        rig_ = GameObject::Create("ARCamera");
        background_ = ColourCamera("BackgroundCamera", {1, 0, 0, 1}, &rig_->transform());
        ColourCamera("ARCameraCamera", {0, 0, 1, 1}, &rig_->transform());
        logo_ = GameObject::Create("WaterMark");
        auto* go = GameObject::Create("ARReplayCam");
        cam_ = go->AddComponent<ARReplayCam>();
        // Set to false on purpose: the first test expects it to be true after the component has
        // started, so the change must come from the component.
        cam_->recordMicrophone = false;
        cam_->arCamera = rig_;
        cam_->logo = logo_;
        Engine::Step();  // starts: the camera image is the one camera
    }
    // Plain pointers to objects that live in the scene. The fixture does not delete them.
    GameObject* rig_ = nullptr;
    Camera* background_ = nullptr;
    GameObject* logo_ = nullptr;
    ARReplayCam* cam_ = nullptr;
};

TEST_F(ArReplayCamTest, StartTakesTheBackgroundCameraAndRecordsWithTheMicrophone) {
    EXPECT_TRUE(cam_->recordMicrophone);
    ASSERT_EQ(cam_->cameras.size(), 1u);
    // Of the rig's two cameras only the background one is taken, so the other must not appear in
    // the list.
    EXPECT_EQ(cam_->cameras[0].get(), background_);
    EXPECT_FALSE(logo_->activeSelf());
    cam_->StartRecording();
    EXPECT_TRUE(cam_->isVideoInit);
    EXPECT_FALSE(Singleton::GetInstance()->mBGIFRenderNow);
    EXPECT_EQ(Texts("_unityReloadData"), std::vector<std::string>{""});
    EXPECT_TRUE(logo_->activeSelf());
    ASSERT_TRUE(cam_->microphoneSource);
    // A step is a thirtieth of a second, so 31 steps run just over one second, long enough for the
    // microphone to deliver and for frame 5 to exist in the file.
    Engine::StepFrames(31);
    EXPECT_TRUE(cam_->microphoneSource->isPlaying()) << "playing once the microphone delivered";
    EXPECT_EQ(cam_->microphoneSource->volume, 1.0f);
    cam_->StopRecording();
    // These states must change inside StopRecording itself. Only the file and its notice wait for
    // Finish.
    EXPECT_FALSE(logo_->activeSelf());
    EXPECT_FALSE(cam_->isVideoInit);
    EXPECT_FALSE(platform::Microphone::IsRecording(""));
    Finish();
    const auto notices = Texts("_switchFlashLights");
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_TRUE(fs::exists(notices[0]));
    const auto probe = mediaprobe::Streams(notices[0]);
    const auto* v = mediaprobe::Stream(probe, "video");
    ASSERT_TRUE(v && mediaprobe::Stream(probe, "audio")) << probe.dump();
    EXPECT_EQ((*v)["width"], 480);
    EXPECT_EQ((*v)["height"], 854);
    // The file runs at 24 frames a second although the engine is stepped at 30, so the recorder's
    // rate does not follow the frame rate.
    EXPECT_EQ((*v)["r_frame_rate"], "24/1");
    // The camera image is what was filmed: red.
    const auto rgb = mediaprobe::FrameRgb(notices[0], 5, dir_);
    // The size is checked first because the pixel index below would run outside a shorter buffer.
    ASSERT_EQ(rgb.size(), 480u * 854 * 3);
    // The middle pixel: row 427 of 854 and column 240 of 480, with three bytes each, starts at
    // byte (427 * 480 + 240) * 3 = 615600.
    const uint8_t* px = &rgb[(427 * 480 + 240) * 3];
    // The colour has been through lossy encoding, so wide limits are used in place of exact
    // values. A frame from the blue camera would fail both the red and the blue check.
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[1], 60);
    EXPECT_LT(px[2], 60);
}

TEST_F(ArReplayCamTest, WatermarkStatusOneKeepsTheLogoHidden) {
    host_.answers["_getWaterMaskStatus"] = "1";
    cam_->StartRecording();
    Engine::Step();
    EXPECT_FALSE(logo_->activeSelf());
    cam_->StopRecording();
    Finish();
}

TEST_F(ArReplayCamTest, DiscardStopDeletesTheFileAndTellsTheHostNothing) {
    cam_->StartRecording();
    Engine::StepFrames(12);  // 0.4 s: old enough for an immediate discard
    cam_->StopRecordingMin();
    EXPECT_FALSE(cam_->isVideoInit);
    // The discard is marked at once but settled later: isOk stays true until the completion has
    // run in Finish, and is false after it.
    EXPECT_TRUE(cam_->isOk);
    Finish();
    EXPECT_EQ(Texts("_switchFlashLights"), std::vector<std::string>{""});
    EXPECT_FALSE(cam_->isOk);
    // Listing the directory proves the deletion without knowing the file's name. An ordinary stop
    // would have left one file there.
    EXPECT_TRUE(fs::is_empty(dir_ / "recordings")) << "the discarded file is deleted";
}

TEST_F(ArReplayCamTest, DiscardStopOfAYoungRecordingWaitsAQuarterSecond) {
    cam_->StartRecording();
    cam_->StopRecordingMin();
    // Seven steps are 7 / 30 = 0.233 s, just short of the quarter second. Two more make 0.3 s, so
    // the stop has to fall between these two checks.
    Engine::StepFrames(7);  // 0.233 s
    EXPECT_TRUE(cam_->isVideoInit);
    Engine::StepFrames(2);
    EXPECT_FALSE(cam_->isVideoInit);
    Finish();
    EXPECT_EQ(Texts("_switchFlashLights"), std::vector<std::string>{""});
}

TEST_F(ArReplayCamTest, FirstRecordingIsAWarmUpThatIsDiscarded) {
    cam_->StartFristRecording();
    // The call only schedules the warm-up, so nothing is recording until later frames have run.
    EXPECT_FALSE(cam_->isVideoInit);
    Engine::StepFrames(3);  // 0.1 s: the warm-up recording starts
    EXPECT_TRUE(cam_->isVideoInit);
    Engine::StepFrames(6);  // 0.3 s: the discard stop has ended it
    EXPECT_FALSE(cam_->isVideoInit);
    Finish();
    EXPECT_EQ(Texts("_switchFlashLights"), std::vector<std::string>{""});
    EXPECT_TRUE(fs::is_empty(dir_ / "recordings"));
}

// A start while recording finishes the running recording as a normal stop (its file kept and reported),
// then records anew; the new recording is not ended by a stale discard.
TEST_F(ArReplayCamTest, StartWhileRecordingFinishesTheFirstAndKeepsTheSecond) {
    cam_->StartRecording();
    Engine::StepFrames(5);
    cam_->StartRecording();
    EXPECT_TRUE(cam_->isVideoInit);
    // Collects the first recording's file while the second is still running, so exactly one notice
    // is expected here.
    Finish();
    auto notices = Texts("_switchFlashLights");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(fs::exists(notices[0]));
    // Runs past the quarter second that a waiting discard needs, so a discard left over from the
    // first recording would have ended the second by now.
    Engine::StepFrames(15);  // 0.5 s more: still recording
    EXPECT_TRUE(cam_->isVideoInit);
    cam_->StopRecording();
    Finish();
    notices = Texts("_switchFlashLights");
    ASSERT_EQ(notices.size(), 2u);
    // Both paths must differ, or the second recording would have overwritten the first.
    EXPECT_NE(notices[0], notices[1]);
    EXPECT_TRUE(fs::exists(notices[0]) && fs::exists(notices[1]));
}

// A discard stop followed at once by a new start: the late completion of the discarded file does not take
// the new recording's decision, and the new one is reported with its path.
TEST_F(ArReplayCamTest, ALateCompletionKeepsItsOwnDecision) {
    cam_->StartRecording();
    // Ten steps are 0.333 s, beyond the quarter-second wait, so the discard stop acts at once and
    // the next start finds no recording running.
    Engine::StepFrames(10);
    cam_->StopRecordingMin();
    cam_->StartRecording();
    Engine::StepFrames(3);
    cam_->StopRecording();
    Finish();
    const auto notices = Texts("_switchFlashLights");
    ASSERT_EQ(notices.size(), 2u);
    // The two files are finished by workers, so the test does not rely on the order of the
    // notices. It counts the discarded one and picks the other by its path.
    EXPECT_EQ(std::count(notices.begin(), notices.end(), ""), 1);
    const std::string kept = notices[0].empty() ? notices[1] : notices[0];
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(ArReplayCamTest, LosingFocusStopsAndAnEmptyRigRefusesToRecord) {
    cam_->StartRecording();
    Engine::Step();
    // Losing focus must act as a full stop within this call: the recording ends and the logo is
    // hidden before another frame runs.
    Engine::SendApplicationFocus(false);
    EXPECT_FALSE(cam_->isVideoInit);
    EXPECT_FALSE(logo_->activeSelf());
    Finish();
    EXPECT_EQ(Texts("_switchFlashLights").size(), 1u);

    LogCapture log;
    // The list has one slot with no camera in it. The start must be refused with an error, not
    // begin a recording with nothing to film.
    cam_->cameras = {Ref<Camera>()};
    cam_->StartRecording();
    EXPECT_FALSE(cam_->isVideoInit);
    EXPECT_EQ(log.Count(LogLevel::Error, "record camera is null"), 1);
    Finish();
}

TEST_F(ArReplayCamTest, DeveloperKeysStartAndStop) {
    // The key is held for exactly one step. Releasing it after that step keeps the following
    // frames from seeing it as a new start.
    platform::Input::SetKey(platform::KeyCode::S, true);
    Engine::Step();
    platform::Input::SetKey(platform::KeyCode::S, false);
    EXPECT_TRUE(cam_->isVideoInit);
    EXPECT_TRUE(logo_->activeSelf());
    Engine::StepFrames(3);
    platform::Input::SetKey(platform::KeyCode::T, true);
    Engine::Step();
    platform::Input::SetKey(platform::KeyCode::T, false);
    EXPECT_FALSE(cam_->isVideoInit);
    EXPECT_FALSE(logo_->activeSelf());
    Finish();
    ASSERT_EQ(Texts("_switchFlashLights").size(), 1u);
    // The T key is an ordinary stop, not a discard, so its notice carries a path.
    EXPECT_FALSE(Texts("_switchFlashLights")[0].empty());
}

TEST_F(ArReplayCamTest, SetLogoObjectFindsTheWaterMarkByName) {
    cam_->logo = {};
    // The logo is made visible first, so that finding it hidden afterwards shows that
    // SetLogoObject did it.
    logo_->SetActive(true);
    cam_->SetLogoObject();
    EXPECT_EQ(cam_->logo.get(), logo_);
    EXPECT_FALSE(logo_->activeSelf());
    cam_->SetLogoActive(true);
    EXPECT_TRUE(logo_->activeSelf());
}

// ---- FilmRePlayCam

TEST_F(ScreenRecordingTest, FilmRecorderReportsToTheFilmCallbackAndKeepsADiscardedFile) {
    App::SetScreenSize(540, 960);
    auto* film = GameObject::Create("Film")->AddComponent<FilmRePlayCam>();
    film->NativeCamera = ColourCamera("Native", {0, 1, 0, 1});
    film->recordMicrophone = true;
    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    music->clip = SineClip(0.5f, 0.5f);
    // Looping is switched on here so that the check after the start can show the recorder switches
    // it off.
    music->loop = true;
    film->audioSource = music;
    auto* image = GameObject::Create("WaterMaskImage");
    film->waterMaskImage = image;
    LogCapture log;
    // A null list is allowed: it is logged, and the film is recorded from NativeCamera alone,
    // hence the single camera below.
    film->StartRecording(nullptr);
    EXPECT_EQ(log.Count("camerastart: isnull"), 1);
    ASSERT_EQ(film->cameras.size(), 1u);
    EXPECT_TRUE(film->isVideoInit);
    EXPECT_FALSE(music->loop) << "played once";
    EXPECT_TRUE(music->isPlaying());
    Engine::StepFrames(3);
    std::vector<Ref<Camera>> list{ColourCamera("Other", {1, 1, 1, 1})};
    film->StartRecording(&list);  // the running one is discarded
    // The list names one camera but two are recorded, so the list adds to the recorder's own
    // camera instead of replacing it.
    EXPECT_EQ(film->cameras.size(), 2u);
    Engine::StepFrames(3);
    film->StopRecording();
    EXPECT_FALSE(image->activeSelf());
    EXPECT_FALSE(music->isPlaying());
    Finish();
    const auto done = Texts("_unityVrFilmRecordDoneCallback");
    ASSERT_EQ(done.size(), 2u);
    // Both recordings report through the film callback, the discarded one without a path. The
    // order is left open, so the kept file is picked by its text.
    EXPECT_EQ(std::count(done.begin(), done.end(), ""), 1);
    const std::string kept = done[0].empty() ? done[1] : done[0];
    // On this 540 x 960 screen the video has the screen's own size, with no scaling down.
    EXPECT_EQ(VideoSizeOf(kept), std::make_pair(540, 960));
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_ / "recordings")) ++files;
    // This differs from ARReplayCam, whose discard leaves the recordings directory empty.
    EXPECT_EQ(files, 2) << "the discarded film stays on disk";
    // The film recorder must not use the notice of the other recorders, or the host would take a
    // film for an ordinary recording.
    EXPECT_TRUE(Texts("_switchFlashLights").empty());
}

}  // namespace
