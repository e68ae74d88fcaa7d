// The photo and media takers: full-screen photos written before the host hears of them (and never announced
// when not written), the home video through the screen recorder with the watermark logo.
#include "tests/media/MovieFixture.h"

#include "media/MeidaTaker.h"
#include "media/PhotoTaker.h"
#include "media/ReplayCamComponent.h"
#include "platform/assets/ImageCodec.h"
#include "platform/render/Camera.h"
#include "support/MediaProbe.h"

namespace {

using namespace movietest;
using platform::Engine;
using platform::GameObject;
using Tavimo::UI::AR::MeidaTaker;
using Tavimo::UI::AR::PhotoTaker;

// Each test starts with one camera that fills the screen with a known colour, so a captured
// picture can be checked by its pixels. The logo pointer belongs to the taker built last:
// MakeMediaTaker overwrites it on each call.
class TakersTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        // Something on the screen: a camera that clears to a known colour.
        GameObject* camObj = GameObject::Create("Main Camera");
        screenCam = camObj->AddComponent<platform::Camera>();
        screenCam->clearFlags = platform::CameraClearFlags::SolidColor;
        screenCam->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
        // With an empty culling mask no layer is drawn and the picture is the clear colour alone:
        // 0.2, 0.4 and 0.6 of 255 give the 51, 102 and 153 expected below.
        screenCam->cullingMask = 0;
    }
    MeidaTaker* MakeMediaTaker() {
        GameObject* go = GameObject::Create("MeidaTaker");
        // The object stays inactive while its components are added and wired, so the recorder,
        // camera and logo references are all in place before it is switched on. Activating it
        // earlier would let start-up code see empty fields.
        go->SetActive(false);
        logo = GameObject::Create("Logo", &go->transform());
        auto* recorder = go->AddComponent<ReplayCamComponent>();
        recorder->recordCameras = {screenCam};
        recorder->recordAudio = false;
        // A small frame keeps encoding cheap, and the video test checks this width in the finished
        // file.
        recorder->videoWidth = 120;
        recorder->videoHeight = 200;
        auto* taker = go->AddComponent<MeidaTaker>();
        taker->replayCam = recorder;
        taker->logo = logo;
        go->SetActive(true);
        Engine::Step();
        return taker;
    }
    // The decoder's result is not passed on, and a missing file simply yields no bytes. Callers
    // must therefore check the image size before they index its pixels.
    static platform::DecodedImage Decode(const std::string& path) {
        platform::DecodedImage img;
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        platform::DecodeImage(bytes, img);
        return img;
    }

    platform::Camera* screenCam = nullptr;
    GameObject* logo = nullptr;
};

TEST_F(TakersTest, AScreenshotIsWrittenThenReportedATenthOfASecondLater) {
    auto* taker = GameObject::Create("PhotoTaker")->AddComponent<PhotoTaker>();
    Engine::Step();
    const std::string file = (root / "data" / "screenshot.png").string();
    EXPECT_EQ(taker->filePathName, file);
    // Plain text sits at the target path first, so a picture that decodes to 360x640 proves the
    // old file was replaced.
    std::ofstream(file) << "the previous one";
    taker->TakeScreenshot("");
    Engine::Step();
    EXPECT_TRUE(host.CallsOf("_unityTakePhotePath").empty()) << "not before 0.1 s";
    const auto img = Decode(file);
    ASSERT_EQ(img.width, 360);
    ASSERT_EQ(img.height, 640);
    // The centre pixel: row 320, column 180 of a 360-wide image with four bytes per pixel, so (320
    // * 360 + 180) * 4 = byte 461520. The size asserts above must come first, or this index could
    // run past the data.
    const uint8_t* px = &img.rgba[(static_cast<size_t>(320) * 360 + 180) * 4];
    EXPECT_NEAR(px[0], 51, 2);
    EXPECT_NEAR(px[1], 102, 2);
    EXPECT_NEAR(px[2], 153, 2);
    EXPECT_EQ(px[3], 255) << "the screen's colour, opaque";
    Engine::StepFrames(4);
    EXPECT_EQ(Texts("_unityTakePhotePath"), (std::vector<std::string>{file}));
}

TEST_F(TakersTest, AScreenshotWithAPathOrWithoutAPictureIsNeverReported) {
    auto* taker = GameObject::Create("PhotoTaker")->AddComponent<PhotoTaker>();
    Engine::Step();
    taker->TakeScreenshot("/some/path.png");
    Engine::StepFrames(10);
    EXPECT_TRUE(host.CallsOf("_unityTakePhotePath").empty());
    EXPECT_FALSE(fs::exists(taker->filePathName));
    EXPECT_TRUE(log.Contains("Path is not empty, should not be here, path : /some/path.png"));
    // A file that cannot be written: nothing is announced.
    taker->filePathName = (root / "data" / "no_such_dir_file").string();
    // The parent of the target path is made a regular file, so the screenshot inside it cannot be
    // opened for writing.
    std::ofstream(taker->filePathName) << "a file";
    taker->filePathName += "/screenshot.png";
    taker->TakeScreenshot("");
    // A successful shot is reported within five frames in the test above, so silence after ten
    // means never, not merely late.
    Engine::StepFrames(10);
    EXPECT_TRUE(host.CallsOf("_unityTakePhotePath").empty());
}

TEST_F(TakersTest, AHomePhotoIsAnnouncedOnlyWhenItWasWritten) {
    MeidaTaker* taker = MakeMediaTaker();
    struct Case {
        std::string path;
        bool written;
    };
    fs::create_directories(root / "photos");
    std::ofstream(root / "photos" / "blocker") << "a file where a folder should be";
    // Only an absolute path in an existing folder succeeds. The others fail because a file stands
    // where the folder should be, because the path is empty, or because it is relative.
    const Case cases[] = {{(root / "photos" / "home.png").string(), true},
                          {(root / "photos" / "blocker" / "home.png").string(), false},
                          {"", false},
                          {"relative/home.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.path + "'");
        // Calls from the previous case are dropped, so an announcement can only come from this
        // path.
        host.calls.clear();
        taker->NativeGetPhotoTexture(c.path);
        Engine::StepFrames(6);
        EXPECT_EQ(Texts("_unityMyHomePhotoSaveDone"), c.written ? std::vector<std::string>{c.path} : std::vector<std::string>{});
        if (c.written) {
            EXPECT_EQ(Decode(c.path).width, 360);
        }
    }
    // A relative path would resolve against the working directory, so the refused case must not
    // leave a folder there.
    EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
}

TEST_F(TakersTest, HideLogoShowsTheLogoOnlyForOne) {
    MeidaTaker* taker = MakeMediaTaker();
    EXPECT_FALSE(logo->activeSelf()) << "hidden from the start";
    struct Case {
        std::string status;
        bool shown;
    };
    // The match is exact: "1 " with a trailing space and "true" both hide the logo.
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{"1 ", false}, Case{"true", false}}) {
        taker->HideLogo(c.status);
        EXPECT_EQ(logo->activeSelf(), c.shown) << "'" << c.status << "'";
    }
}

TEST_F(TakersTest, TheHomeVideoRecordsWithTheLogoUnlessTheHostSaysOne) {
    // The loop variable is a std::string so that joining it to the trace text and comparing it
    // with "1" work on characters, not on pointers.
    for (const std::string status : {"0", "1"}) {
        SCOPED_TRACE("status " + status);
        host.calls.clear();
        host.answers["_getWaterMaskStatus"] = status;
        MeidaTaker* taker = MakeMediaTaker();
        auto* recorder = taker->replayCam.get();
        taker->StartRecordMyHome();
        // The sense is the reverse of HideLogo: here "1" from the host keeps the logo out of the
        // video, and "0" puts it in.
        EXPECT_EQ(logo->activeSelf(), status != "1");
        Engine::StepFrames(3);
        EXPECT_FALSE(recorder->IsRecording()) << "the recorder starts after 0.2 s";
        // Three frames fall short of the 0.2 s delay and nine in all go past it, so both sides of
        // the start are checked.
        Engine::StepFrames(6);
        EXPECT_TRUE(recorder->IsRecording());
        Engine::StepFrames(10);
        taker->StopRecordMyHome();
        EXPECT_FALSE(logo->activeSelf());
        // The finished file is reported some time after the stop, so the test steps until the
        // callback arrives or the limit runs out.
        ASSERT_TRUE(StepUntil([&] { return !host.CallsOf("_unityVrFilmRecordDoneCallback").empty(); }, 30));
        const auto done = Texts("_unityVrFilmRecordDoneCallback");
        ASSERT_EQ(done.size(), 1u);
        const auto probe = mediaprobe::Streams(done[0]);
        const auto* video = mediaprobe::Stream(probe, "video");
        ASSERT_TRUE(video) << done[0];
        EXPECT_EQ((*video)["width"], 120);
        // This round's taker and recorder are removed before the next round builds its own, so the
        // two never record side by side.
        Destroy(taker->gameObject());
        Engine::Step();
    }
}

}  // namespace
