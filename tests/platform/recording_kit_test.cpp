// The recording kit: an MP4 recorder fed by a camera input and an audio input on engine time, read back
// with ffprobe and ffmpeg.
#include "render/RenderFixture.h"

#include <cmath>
#include <unistd.h>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/Log.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavDecoder.h"
#include "platform/recording/AudioInput.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/recording/RealtimeClock.h"
#include "support/MediaProbe.h"

namespace {

using namespace rendertest;
using namespace platform::recording;
namespace fs = std::filesystem;

// Samples are interleaved and each channel gets the same value, so one second of stereo at 48000
// is 96000 floats. The amplitude of 0.5 is what the listener's peak check further down relies on.
std::shared_ptr<AudioClip> SineClip(int rate, int channels, float seconds, float hz) {
    std::vector<float> s;
    const int frames = static_cast<int>(rate * seconds);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) s.push_back(0.5f * std::sin(2 * 3.14159265f * hz * f / rate));
    auto clip = std::make_shared<AudioClip>();
    clip->name = "sine";
    clip->format = "wav";
    clip->bytes = EncodeWav16(s, rate, channels);
    return clip;
}

// Gives each test its own persistent data folder, under which the recorder makes its files, and
// holds the folder's removal back until the encoding workers are done.
class RecordingKitTest : public RenderTest {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes running side by side out of each
        // other's folder.
        dir_ = fs::temp_directory_path() / ("tavimo_reckit_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Set ahead of the base SetUp, so whatever runs there already sees this folder.
        App::SetPersistentDataPath(dir_.string());
        RenderTest::SetUp();
    }
    void TearDown() override {
        // Workers run on their own threads, so they are waited for first; otherwise one could
        // still be writing into the folder while it is being removed.
        MP4Recorder::WaitForWorkers(20);
        RenderTest::TearDown();
        // The overload taking an error code reports a failed removal through it instead of
        // throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Steps until the completion reported a path (the worker runs on the wall clock).
    std::string AwaitPath(const std::string& reported) {
        // The wait lets the worker finish, then a single step delivers the completion on this
        // thread. The parameter is a reference to the string the completion writes, so the value
        // returned is the one set during that step.
        EXPECT_TRUE(MP4Recorder::WaitForWorkers(20));
        Engine::Step();
        return reported;
    }
    Camera* SolidCamera(Color colour, float depth, Rect rect = {0, 0, 1, 1}) {
        Camera* cam = MakeCamera();
        cam->backgroundColor = colour;
        cam->depth = depth;
        cam->rect = rect;
        return cam;
    }
    fs::path dir_;
};

TEST_F(RecordingKitTest, RefusesSizesAndRatesTheEncoderCannotTake) {
    struct Case {
        int w, h, fps, rate, channels, bitrate, gop;
    };
    // Each row spoils one thing and keeps the rest valid: an odd width, an odd height, a zero, a
    // negative, a width above the limit (8194 is even, so parity is not the reason), then frame
    // rate, channel count, sample rate, bitrate and keyframe interval.
    const Case refused[] = {{721, 1280, 30, 0, 0, 5909760, 3}, {720, 1279, 30, 0, 0, 5909760, 3}, {0, 100, 30, 0, 0, 5909760, 3},
                            {100, -2, 30, 0, 0, 5909760, 3},   {8194, 100, 30, 0, 0, 5909760, 3}, {100, 100, 0, 0, 0, 5909760, 3},
                            {100, 100, 30, 48000, 9, 5909760, 3}, {100, 100, 30, 100, 2, 5909760, 3}, {100, 100, 30, 0, 0, 0, 3},
                            {100, 100, 30, 0, 0, 5909760, 0}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " fps " + std::to_string(c.fps) + " ch " + std::to_string(c.channels));
        EXPECT_THROW(MP4Recorder(c.w, c.h, c.fps, c.rate, c.channels, nullptr, c.bitrate, c.gop), std::invalid_argument);
    }
    // Without sound the sample rate does not matter.
    MP4Recorder ok(100, 100, 30, 12, 0, nullptr);
    // The 12 passed in is dropped, not kept: with no channels the recorder reports a rate of 0.
    // The same kind of low rate, 100, is refused above because that row has two channels.
    EXPECT_EQ(ok.sampleRate(), 0);
}

TEST_F(RecordingKitTest, CameraInputSkipsEmptySlotsAndRefusesNoCamera) {
    MP4Recorder recorder(64, 64, 30, 0, 0, nullptr);
    RealtimeClock clock;
    Camera* gone = SolidCamera({1, 0, 0, 1}, 0);
    DestroyImmediate(gone->gameObject());
    // Caught by hand because the message is checked as well as the type.
    try {
        CameraInput input(recorder, clock, {Ref<Camera>(), Ref<Camera>(gone)});
        FAIL() << "an array without a live camera was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "record camera is null");
    }
    EXPECT_THROW(CameraInput(recorder, clock, {}), std::invalid_argument);
    Camera* live = SolidCamera({0, 1, 0, 1}, 0);
    // Empty slots on both sides of the live camera: three steps must commit three frames, one per
    // step and not one per slot.
    CameraInput input(recorder, clock, {Ref<Camera>(), Ref<Camera>(live), Ref<Camera>()});
    Engine::StepFrames(3);
    EXPECT_EQ(input.framesCommitted(), 3);
    // A camera destroyed while recording is skipped from then on; none left: nothing is committed.
    DestroyImmediate(live->gameObject());
    Engine::StepFrames(2);
    EXPECT_EQ(input.framesCommitted(), 3);
}

// Two cameras composited by depth over 7 s at 10 frames a second with stereo sound: the streams, the rate,
// keyframes every 30 frames and a decoded frame's colours (blue bottom half drawn over a red full view).
TEST_F(RecordingKitTest, RecordsCompositedCamerasWithSoundIntoAnMp4) {
    // A step of 0.1 s matches the recorder's 10 frames a second, so 70 steps make 70 video frames
    // and 7 s of sound.
    Engine::SetFixedDeltaTime(0.1);
    Camera* top = SolidCamera({0, 0, 1, 1}, 5, {0, 0, 1, 0.5f});  // the bottom half, drawn last
    Camera* under = SolidCamera({1, 0, 0, 1}, -1);
    auto ownTarget = std::make_shared<RenderTexture>(8, 8, 0);
    under->targetTexture = ownTarget;
    auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
    source->clip = SineClip(48000, 2, 1.0f, 440);
    // The clip lasts 1 s and the recording 7 s, so it has to loop to fill the audio track.
    source->loop = true;
    source->Play();

    // Starts as a value the recorder does not report, so a missing completion can be told from a
    // failed one, which reports "".
    std::string reported = "(none)";
    int calls = 0;
    std::thread::id reportedOn;
    // The completion captures these locals by reference, so it must be delivered before the test
    // returns; AwaitPath below sees to that.
    auto recorder = std::make_unique<MP4Recorder>(96, 64, 10, AudioOutput::sampleRate(), 2, [&](const std::string& p) {
        reported = p;
        ++calls;
        reportedOn = std::this_thread::get_id();
    });
    const std::string path = recorder->path();
    EXPECT_EQ(fs::path(path).parent_path(), dir_ / "recordings");
    RealtimeClock clock;
    // The list names the top camera first, the reverse of the drawing order, so a correct picture
    // shows that depth decides and not the position in the list.
    auto cameras = std::make_unique<CameraInput>(*recorder, clock, std::vector<Ref<Camera>>{top, under});
    auto audio = std::make_unique<AudioInput>(*recorder, clock, *source, false);
    Engine::StepFrames(70);
    EXPECT_EQ(under->targetTexture, ownTarget) << "the camera's own target is put back";
    // Both inputs were built on the recorder, so they are released before it is closed.
    audio.reset();
    cameras.reset();
    recorder->Dispose();
    EXPECT_EQ(calls, 0) << "the completion comes in a later frame, never inside Dispose";
    EXPECT_EQ(AwaitPath(reported), path);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reportedOn, std::this_thread::get_id()) << "reported on the main thread";

    const auto probe = mediaprobe::Streams(path);
    const auto* v = mediaprobe::Stream(probe, "video");
    const auto* a = mediaprobe::Stream(probe, "audio");
    ASSERT_TRUE(v && a) << probe.dump();
    EXPECT_EQ((*v)["codec_name"], "h264");
    EXPECT_EQ((*v)["width"], 96);
    EXPECT_EQ((*v)["height"], 64);
    EXPECT_EQ((*v)["r_frame_rate"], "10/1");
    EXPECT_EQ((*v)["nb_read_frames"], "70");
    EXPECT_EQ((*a)["codec_name"], "aac");
    EXPECT_EQ((*a)["sample_rate"], "48000");
    EXPECT_EQ((*a)["channels"], 2);
    // AAC codes sound in blocks of 1024 samples, about 21 ms at 48000, so the length need not be
    // exactly 7 s.
    EXPECT_NEAR(std::stod((*a)["duration"].get<std::string>()), 7.0, 0.1);
    // Thirty frames are 3 s at this rate. The next keyframe would be frame 90, past the last one,
    // 69.
    EXPECT_EQ(mediaprobe::KeyframeIndices(path), (std::vector<int>{0, 30, 60}));

    const auto rgb = mediaprobe::FrameRgb(path, 40, dir_);
    ASSERT_EQ(rgb.size(), 96u * 64 * 3);
    // Rows run from the top with three bytes a pixel: (48, 10) starts at byte (10 * 96 + 48) * 3 =
    // 3024.
    auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * 96 + x) * 3]; };
    // The two samples lie well away from the seam at row 32. The camera's rect counts y from the
    // bottom while the picture counts from the top, so a flipped recording fails here too. The
    // loose limits leave room for lossy colour.
    const uint8_t* upper = at(48, 10);
    const uint8_t* lower = at(48, 54);
    EXPECT_GT(upper[0], 200);
    EXPECT_LT(upper[2], 60);
    EXPECT_LT(lower[0], 60);
    EXPECT_GT(lower[2], 200);
}

// An engine stepping at 30 frames a second recorded at 24: one frame per 1/24 s of engine time.
TEST_F(RecordingKitTest, FasterEngineFramesGiveTheVideosOwnRate) {
    Camera* cam = SolidCamera({0, 1, 0, 1}, 0);
    std::string reported;
    auto recorder = std::make_unique<MP4Recorder>(32, 32, 24, 0, 0, [&](const std::string& p) { reported = p; });
    RealtimeClock clock;
    auto input = std::make_unique<CameraInput>(*recorder, clock, std::vector<Ref<Camera>>{cam});
    Engine::StepFrames(60);  // 2 s
    // 60 steps of 1/30 s are 2 s, and 2 * 24 = 48, so 12 of the engine's frames commit nothing.
    EXPECT_EQ(input->framesCommitted(), 48);
    input.reset();
    // No Dispose here: destroying the recorder must finish the file and report its path just the
    // same.
    recorder.reset();
    const std::string path = AwaitPath(reported);
    ASSERT_FALSE(path.empty());
    const auto probe = mediaprobe::Streams(path);
    const auto* v = mediaprobe::Stream(probe, "video");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["r_frame_rate"], "24/1");
    EXPECT_EQ((*v)["nb_read_frames"], "48");
    EXPECT_EQ(mediaprobe::Stream(probe, "audio"), nullptr);
}

// A file that cannot be written is reported as "" with the reason logged.
TEST_F(RecordingKitTest, AnUnwritableFileIsReportedEmpty) {
    // A plain file takes the name of the recordings folder, so the folder cannot be created,
    // whatever rights the test runs with. The temporary stream closes at the end of the statement,
    // before the recorder exists.
    std::ofstream(dir_ / "recordings") << "a file where the folder should be";
    LogCapture log;
    std::string reported = "(none)";
    {
        MP4Recorder recorder(32, 32, 30, 0, 0, [&](const std::string& p) { reported = p; });
        // One opaque white frame, four bytes a pixel, gives the worker something to write.
        const std::vector<uint8_t> px(32 * 32 * 4, 255);
        recorder.CommitFrame(px.data(), false, 0);
    }
    EXPECT_EQ(AwaitPath(reported), "");
    EXPECT_EQ(log.Count(LogLevel::Error, "not written"), 1);
}

// A completion of an earlier engine boot is never delivered into the next one.
TEST_F(RecordingKitTest, CompletionsDoNotOutliveTheirBoot) {
    int calls = 0;
    {
        MP4Recorder recorder(32, 32, 30, 0, 0, [&](const std::string&) { ++calls; });
        const std::vector<uint8_t> px(32 * 32 * 4, 255);
        recorder.CommitFrame(px.data(), false, 0);
    }
    // The worker has finished but no step has run since, so its completion is still undelivered
    // when the engine boots again. A step before Boot would deliver it and defeat the test.
    ASSERT_TRUE(MP4Recorder::WaitForWorkers(20));
    Engine::Boot();
    MP4Recorder next(32, 32, 30, 0, 0, nullptr);  // installs the delivery of the new boot
    Engine::StepFrames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(RecordingKitTest, AudioInputMutesTheListenerWhileTheTapDelivers) {
    auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
    source->clip = SineClip(48000, 1, 1.0f, 440);
    source->loop = true;
    source->Play();
    MP4Recorder recorder(32, 32, 30, 48000, 2, nullptr);
    RealtimeClock clock;
    {
        AudioInput input(recorder, clock, *source, true);
        EXPECT_FALSE(source->audibleToListener());
        // Read and thrown away, so the peak below covers just the three steps that follow.
        AudioOutput::ReadListener();
        Engine::StepFrames(3);
        // A step of 1/30 s at 48000 is 1600 samples. The recorder has two channels, so the count
        // is per channel and not of single values.
        EXPECT_EQ(input.samplesCommitted(), 3 * 1600);
        float peak = 0;
        for (float s : AudioOutput::ReadListener()) peak = std::max(peak, std::fabs(s));
        EXPECT_EQ(peak, 0.0f);
    }
    // Leaving the block destroyed the input, and that gives the source back to the listener.
    EXPECT_TRUE(source->audibleToListener());
    Engine::StepFrames(1);
    float peak = 0;
    for (float s : AudioOutput::ReadListener()) peak = std::max(peak, std::fabs(s));
    // One step holds over 14 periods of the 440 Hz tone, so its full amplitude of 0.5 is reached.
    EXPECT_GT(peak, 0.4f);
    // A recorder at another rate than the output, or without sound, is refused.
    MP4Recorder other(32, 32, 30, 44100, 2, nullptr);
    EXPECT_THROW(AudioInput(other, clock, *source, false), std::invalid_argument);
    MP4Recorder silent(32, 32, 30, 0, 0, nullptr);
    EXPECT_THROW(AudioInput(silent, clock, *source, false), std::invalid_argument);
}

}  // namespace
