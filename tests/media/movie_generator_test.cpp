// The one-avatar movie maker behind the GIF generator: the sample avatar in a GIF template, filmed through the
// maker's layouts into "share.mp4" or a kit GIF, read back with ffprobe, ffmpeg and giflib; busy, failure and
// cancel roads.
#include "tests/media/MovieFixture.h"

#include <gif_lib.h>

#include "frame/Singletons.h"
#include "media/GifGenerator.h"
#include "media/MovieGenerator.h"
#include "media/NatCoderControl.h"
#include "platform/render/Camera.h"
#include "support/MediaProbe.h"

namespace {

using namespace movietest;
using Tavimo::GIF::GifGenerator;
using Tavimo::GIF::MovieGenerator;
using Tavimo::GIF::NatCoderControl;
using platform::Engine;
using platform::GameObject;

class MovieGeneratorTest : public MovieTest {
protected:
    // The base fixture goes first because the pack folder and the fake host answers belong to it.
    // The pack path and the maker template must be in place before any request, since each test
    // calls straight into the generator. The closing step gives the new component one frame before
    // the test starts.
    void SetUp() override {
        MovieTest::SetUp();
        // A movie is stepped at 1/15 s, so 0.4 s x 15 gives the 6 steps; the frame count expected
        // further down is built on this length.
        WritePack("movie_short", "movie_short", 0.4f);  // 6 steps a pass
        host.answers["_getCurrentGifBundlePath"] = Packs() + "/movie_short";
        gen = GameObject::Create("GifGenerator")->AddComponent<GifGenerator>();
        gen->mp4MakerPrefab = platform::Resources::LoadTemplate("Movies/MovieMaker");
        ASSERT_TRUE(gen->mp4MakerPrefab) << "the maker template of the sample content";
        Engine::Step();
    }
    // Looks the maker up again on each call, because it exists only once a request has created it.
    // The true argument also searches inactive children, so a maker on a switched-off object is
    // still found. Returns null before the first request.
    MovieGenerator* Maker() const { return gen->mMp4Maker ? gen->mMp4Maker->GetComponentInChildren<MovieGenerator>(true) : nullptr; }
    // Steps until the maker's recording has started (the first stepped frame).
    bool AwaitRecording() {
        // Tests the null maker first, so it can be called directly after a request. It gives up
        // after 30 steps and returns false, which callers turn into a fatal assertion before they
        // dereference Maker().
        return StepUntil([&] { return Maker() && Maker()->mBStartRecordingVideoNow; }, 30);
    }
    // Mean colour of the decoded frame's rows [y0, y1) (RGB, rows top-down).
    static std::array<double, 3> MeanOf(const std::vector<uint8_t>& rgb, int width, int y0, int y1) {
        // The sums are doubles, so a whole band of bytes adds up without overflow. The range is
        // half open: rows 20 to 200 cover 180 rows, and n is then 720 x 180 = 129600 pixels. An
        // empty range would divide by zero, so y1 must be greater than y0.
        std::array<double, 3> sum{};
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) sum[c] += rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
        const double n = static_cast<double>(width) * (y1 - y0);
        return {sum[0] / n, sum[1] / n, sum[2] / n};
    }
    // Pixels of the rows [y0, y1) that are neither the layout's white nor the stage's pale background.
    static int FigurePixels(const std::vector<uint8_t>& rgb, int width, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width; ++x) {
                // The index is widened to size_t before the multiplication, so large frames do not
                // overflow int. For width 720, row 1 starts at byte 1 x 720 x 3 = 2160.
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                // Judges by the darkest channel: white (255, 255, 255) stays out, while a
                // saturated red such as (220, 40, 40) counts because its smallest channel is 40.
                if (std::min({p[0], p[1], p[2]}) < 170) ++n;
            }
        return n;
    }

    // Not owned here: the component belongs to the game object made in SetUp, and the engine keeps
    // both.
    GifGenerator* gen = nullptr;
};

TEST_F(MovieGeneratorTest, SixteenByNineIsTheLayoutFilmedAt720x1280At15FpsWithoutSound) {
    gen->Marge16_9MP4FromNative("any");
    ASSERT_TRUE(AwaitRecording());
    // The two layouts exclude each other; with both active the square one could show up in the
    // wide picture.
    EXPECT_TRUE(Maker()->mObject16_9->activeSelf());
    EXPECT_FALSE(Maker()->mObject1_1->activeSelf());
    EXPECT_TRUE(Maker()->m16WaterMark->activeSelf()) << "status \"0\" shows the watermark";
    EXPECT_TRUE(Singleton::GetInstance()->mBGIFRenderNow);
    // The step length is a global engine setting that the recording changes for its own duration.
    // It has to be read while recording runs, which is why this check stands before AwaitReload
    // and its counterpart after it.
    EXPECT_DOUBLE_EQ(Engine::fixedDeltaTime(), 1.0 / 15) << "one stepped pose a video frame";
    ASSERT_TRUE(AwaitReload());
    EXPECT_DOUBLE_EQ(Engine::fixedDeltaTime(), 1.0 / 30) << "the engine's own step is back";
    const std::string file = Out() + "/share.mp4";
    // Comparing the whole list, not just its last entry, also proves that the result was reported
    // exactly once.
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{file}));
    EXPECT_TRUE(Texts("_margeGifFromNativeReceived").empty()) << "movie requests are not acknowledged";
    EXPECT_FALSE(Singleton::GetInstance()->mBGIFRenderNow);
    EXPECT_FALSE(gen->mBRenderMP4Now);
    EXPECT_TRUE(FilesIn(Recordings()).empty()) << "the kit's own file is deleted after the copy";

    const auto probe = mediaprobe::Streams(file);
    const auto* video = mediaprobe::Stream(probe, "video");
    ASSERT_TRUE(video) << "ffprobe reads " << file;
    EXPECT_EQ((*video)["codec_name"], "h264");
    EXPECT_EQ((*video)["width"], 720);
    EXPECT_EQ((*video)["height"], 1280);
    EXPECT_EQ((*video)["r_frame_rate"], "15/1");
    EXPECT_EQ(mediaprobe::Stream(probe, "audio"), nullptr) << "video only";
    // ffprobe prints this counter as a JSON string, unlike width and height, so it has to be
    // converted before it can be compared as a number.
    const int frames = std::stoi((*video)["nb_read_frames"].get<std::string>());
    // Three passes of six 1/15 s steps: the clip at its own speed.
    EXPECT_NEAR(frames, 18, 2);
    // 15 fps x 3 s = 45 frames. A movie of about 18 frames can therefore have its keyframe at
    // index 0 only; one at 12, a common encoder default, would fail.
    for (int k : mediaprobe::KeyframeIndices(file)) EXPECT_EQ(k % 45, 0) << "a keyframe every 3 s at 15 fps";

    // The middle frame, about number 9 of 18, keeps clear of the first and last frames, where the
    // picture may not be settled.
    const auto rgb = mediaprobe::FrameRgb(file, frames / 2, root);
    ASSERT_EQ(rgb.size(), 720u * 1280 * 3);
    // Above the square picture the layout is white; the picture shows the avatar on the stage.
    const auto top = MeanOf(rgb, 720, 20, 200);
    for (double c : top) EXPECT_GT(c, 235);
    EXPECT_GT(FigurePixels(rgb, 720, 280, 1000), 2000) << "the avatar is in the picture";
}

TEST_F(MovieGeneratorTest, SquareMp4Is720x720AndReplacesAnEarlierOne) {
    fs::create_directories(Out());
    // The temporary stream is closed at the end of this statement, so the old file is complete on
    // disk before the request. It holds plain text, so a video stream found in it later can only
    // come from the new movie.
    std::ofstream(Out() + "/share.mp4") << "an earlier movie";
    gen->Marge1_1MP4FromNative("any");
    ASSERT_TRUE(AwaitReload());
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{Out() + "/share.mp4"}));
    const auto probe = mediaprobe::Streams(Out() + "/share.mp4");
    const auto* video = mediaprobe::Stream(probe, "video");
    ASSERT_TRUE(video);
    EXPECT_EQ((*video)["width"], 720);
    EXPECT_EQ((*video)["height"], 720);
}

TEST_F(MovieGeneratorTest, WatermarkFollowsTheHostForMp4sAndNeverShowsOnAKitGif) {
    enum Request { Wide, Square, Gif };
    struct Case {
        Request request;
        std::string status;
        bool shown;
    };
    // For MP4s only the exact answer "1" hides the mark; an empty or unknown answer such as "yes"
    // shows it. The kit GIF ignores the answer, so both of its rows expect false.
    const Case cases[] = {{Wide, "1", false}, {Wide, "0", true},   {Wide, "", true},   {Square, "1", false},
                          {Square, "0", true}, {Square, "yes", true}, {Gif, "0", false}, {Gif, "1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.request) + " status '" + c.status + "'");
        // The answer is set before the request, so it is already there whenever the maker asks for
        // it.
        host.answers["_getWaterMaskStatus"] = c.status;
        if (c.request == Wide) gen->Marge16_9MP4FromNative("any");
        else if (c.request == Square) gen->Marge1_1MP4FromNative("any");
        else gen->Marge1_1GIFFromNative("any");
        ASSERT_TRUE(AwaitRecording());
        MovieGenerator* maker = Maker();
        // The wide layout has its own mark, while the square MP4 and the kit GIF share one. That
        // sharing is why the GIF rows matter: the same object must be on for one request and off
        // for the other.
        GameObject* mark = (c.request == Wide ? maker->m16WaterMark : maker->mWaterMark).get();
        ASSERT_TRUE(mark);
        // activeInHierarchy also takes the parents into account, so a mark that is switched on
        // inside a hidden layout would not count as shown.
        EXPECT_EQ(mark->activeInHierarchy(), c.shown);
        // Each round must end its recording, or the next request would meet a running one and be
        // turned away as busy.
        gen->StopRecording();
        Engine::Step();
    }
}

TEST_F(MovieGeneratorTest, TargetPathsOfMoviesAndKitGifs) {
    struct Case {
        bool gif;
        std::string folder, target;
    };
    // A movie always gets "/share.mp4" appended, even if the folder is called out.gif. A GIF path
    // that contains ".gif" anywhere is taken as the file itself, so "/a/x.gifs/y" comes back
    // unchanged; only a path without it gets "/share.gif".
    const Case cases[] = {{false, "/a/out", "/a/out/share.mp4"},
                          {false, "/a/out.gif", "/a/out.gif/share.mp4"},
                          {true, "/a/out", "/a/out/share.gif"},
                          {true, "/a/clip.gif", "/a/clip.gif"},
                          {true, "/a/x.gifs/y", "/a/x.gifs/y"}};
    // A bare component is enough, since the path is worked out from the two fields set in the
    // loop; no template and no frame step are involved.
    auto* maker = GameObject::Create("Maker")->AddComponent<MovieGenerator>();
    for (const Case& c : cases) {
        maker->mBUseForGIF = c.gif;
        maker->currSaveGifFolder = c.folder;
        EXPECT_EQ(maker->TargetPath(), c.target) << c.folder;
    }
}

TEST_F(MovieGeneratorTest, AKitGifFilmsTheLayoutAtTheGivenPathNotTheMainCamera) {
    // A main camera that sees only red: a GIF of it would be red.
    GameObject* mainObj = GameObject::Create("Main Camera");
    mainObj->SetTag("MainCamera");
    auto* mainCam = mainObj->AddComponent<platform::Camera>();
    mainCam->clearFlags = platform::CameraClearFlags::SolidColor;
    mainCam->backgroundColor = {1, 0, 0, 1};
    // A mask of 0 draws no layer at all, so this camera yields nothing but its red clear colour,
    // which makes a mix-up of cameras plain to see.
    mainCam->cullingMask = 0;
    const std::string target = Out() + "/kit.gif";
    host.answers["_getCurrentRenderGifSaveFolder"] = target;
    gen->Marge1_1GIFFromNative("any");
    ASSERT_TRUE(AwaitReload());
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{target}));
    EXPECT_FALSE(fs::is_directory(target)) << "a folder that names a .gif is the file itself";
    int code = 0;
    GifFileType* gif = DGifOpenFileName(target.c_str(), &code);
    ASSERT_TRUE(gif);
    // DGifSlurp decodes all images into memory. ImageCount, SavedImages and the raster bytes used
    // below are filled by it and live until DGifCloseFile.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 360);
    EXPECT_EQ(gif->SHeight, 360);
    EXPECT_GE(gif->ImageCount, 1);
    int red = 0, white = 0;
    // The last image is used because it is certain to exist once ImageCount is at least 1.
    const SavedImage& img = gif->SavedImages[gif->ImageCount - 1];
    for (int i = 0; i < 360 * 360; ++i) {
        // A raster byte is an index into a colour table, not a colour. The table used here is the
        // one shared by the whole file.
        const GifColorType c = gif->SColorMap->Colors[img.RasterBits[i]];
        // Each comparison yields 0 or 1, so the sums count pixels. White has a high red channel
        // too, hence the upper limits on green and blue that keep it out of the red count.
        red += c.Red > 200 && c.Green < 60 && c.Blue < 60;
        white += c.Red > 200 && c.Green > 200 && c.Blue > 200;
    }
    // Closing frees everything img refers to, so the counting has to be finished by now; the two
    // totals are plain integers and stay valid.
    DGifCloseFile(gif, &code);
    // 360 x 36 is 12960, a tenth of the 129600 pixels. This leaves room for reddish parts of the
    // avatar and for dithering.
    EXPECT_LT(red, 360 * 36) << "the main camera's red is not what was filmed";
    EXPECT_GT(white, 360 * 36) << "the stage's pale background is";
}

TEST_F(MovieGeneratorTest, ARecordingThatNeverStartedReportsTheRenderError) {
    enum Cause { NoSteppedFrame, ControllerBusy };
    for (Cause cause : {NoSteppedFrame, ControllerBusy}) {
        SCOPED_TRACE(cause == NoSteppedFrame ? "a clip too short for one step" : "the controller was still recording");
        // Protocol() compares the entire call list, so what the previous round sent must be gone
        // first.
        host.calls.clear();
        if (cause == NoSteppedFrame) {
            // One step lasts 1/15 s, about 0.067 s; a clip of 0.05 s ends before the first one, so
            // no frame ever starts the recording.
            WritePack("movie_none", "movie_none", 0.05f);
            host.answers["_getCurrentGifBundlePath"] = Packs() + "/movie_none";
        } else {
            host.answers["_getCurrentGifBundlePath"] = Packs() + "/movie_short";
        }
        gen->Marge1_1MP4FromNative("any");
        if (cause == ControllerBusy) {
            MovieGenerator* maker = Maker();
            ASSERT_TRUE(maker);
            auto* control = maker->gameObject()->AddComponent<NatCoderControl>();
            // The maker exists as soon as the request returns, but no frame has been stepped yet.
            // Planting a controller that is already recording at this point makes the maker's own
            // start come second and fail.
            maker->natCoderControl = control;
            control->StartMp4Recoder(64, 64, 15, {maker->movieCamera}, {});
            ASSERT_TRUE(control->Isrecord());
        }
        ASSERT_TRUE(AwaitReload());
        // The order is part of the contract: the error text first, then one empty result that
        // tells the host the request is over.
        EXPECT_EQ(Protocol(), (std::vector<std::string>{"_margeGifFromNativeError(MovieRecorder Render Error)", "_unityReloadData()"}));
        EXPECT_FALSE(gen->mBRenderMP4Now);
        EXPECT_FALSE(fs::exists(Out() + "/share.mp4"));
        // The controller started above may still be writing; waiting here keeps its file and
        // worker out of whatever runs next.
        SettleRecordings();
    }
}

TEST_F(MovieGeneratorTest, TemplateFailuresSendTheirTextAndAnEmptyResult) {
    struct Case {
        std::string pack, text;
    };
    WritePack("movie_plain", "movie_plain", 0.4f);
    const Case cases[] = {{"missing_pack", "MargeGifFromNative obj==null"}};
    for (const Case& c : cases) {
        host.calls.clear();
        // No pack was written under this name, so loading the template yields nothing.
        host.answers["_getCurrentGifBundlePath"] = Packs() + "/" + c.pack;
        gen->Marge16_9MP4FromNative("any");
        ASSERT_TRUE(AwaitReload());
        EXPECT_EQ(Protocol(), (std::vector<std::string>{"_margeGifFromNativeError(" + c.text + ")", "_unityReloadData()"}));
        EXPECT_FALSE(gen->mBRenderMP4Now);
    }
    // An empty output folder is refused, never the root of the file system.
    host.calls.clear();
    // The pack is a good one again, so the empty folder is the only reason left for the request to
    // fail. Joined without a check, "" + "/share.mp4" would name a file at the root.
    host.answers["_getCurrentGifBundlePath"] = Packs() + "/movie_short";
    host.answers["_getCurrentRenderGifSaveFolder"] = "";
    gen->Marge1_1MP4FromNative("any");
    ASSERT_TRUE(AwaitReload());
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{""}));
    EXPECT_FALSE(fs::exists("/share.mp4"));
}

TEST_F(MovieGeneratorTest, ABusyMakerAnswersItsBusyTextAndAnEmptyCompletion) {
    gen->Marge16_9MP4FromNative("any");
    ASSERT_TRUE(AwaitRecording());
    MovieGenerator* maker = Maker();
    struct Case {
        bool wide;
        std::string text;
    };
    for (const Case& c : {Case{true, "Marge16_9MP4FromNative MP4 Rending now .."}, Case{false, "Marge1_1MP4FromNative MP4 Rending now .."}}) {
        host.calls.clear();
        std::vector<std::string> results;
        auto done = [&](const std::string& r) { results.push_back(r); };
        // The maker is called directly instead of through gen, so the refusal tested is the
        // maker's own and its completion callback can be observed.
        if (c.wide) maker->Marge16_9MP4FromNative("again", done);
        else maker->Marge1_1MP4FromNative("again", done);
        EXPECT_EQ(Texts("_margeGifFromNativeError"), (std::vector<std::string>{c.text}));
        // No frame is stepped between the call and this check, so the completion must run before
        // the call returns. A caller that waits for it is therefore never left hanging.
        EXPECT_EQ(results, (std::vector<std::string>{""}));
        EXPECT_TRUE(maker->mBMakeMP4Now) << "the running movie goes on";
    }
}

// A cancelled movie must not copy its cut-short file over "share.mp4", report it, or end a later movie.
TEST_F(MovieGeneratorTest, ACancelledMovieIsThrownAwayAndCannotEndTheNextOne) {
    // One second is 15 steps a pass, so the recording is still running after the 10 frames stepped
    // below.
    WritePack("movie_long", "movie_long", 1.0f);
    host.answers["_getCurrentGifBundlePath"] = Packs() + "/movie_long";
    fs::create_directories(Out());
    std::ofstream(Out() + "/share.mp4") << "an earlier movie";
    gen->Marge1_1MP4FromNative("first");
    ASSERT_TRUE(AwaitRecording());
    Engine::StepFrames(10);  // frames reach the encoder
    gen->Marge1_1GIFFromNative("a kit GIF during a movie ends both");
    // The GIF request is refused with its own busy text and cancels the movie in the same call;
    // the checks down to the restored step length run before another frame.
    EXPECT_EQ(Texts("_margeGifFromNativeError"), (std::vector<std::string>{"Marge1_1GIFFromNative Rending now .."}));
    EXPECT_FALSE(gen->mBRenderMP4Now);
    EXPECT_DOUBLE_EQ(Engine::fixedDeltaTime(), 1.0 / 30);
    // The encoder may finish the cut-short file some time after the cancel. Only after this wait
    // do the empty recordings folder and the untouched old text mean anything.
    SettleRecordings(10);
    EXPECT_TRUE(FilesIn(Recordings()).empty()) << "the kit's cut-short file is deleted";
    EXPECT_EQ(testtext::ReadAll(Out() + "/share.mp4"), "an earlier movie");
    // Empty results are allowed here, since a refused or cancelled request may send one; only the
    // path of the finished movie is forbidden.
    for (const auto& r : Texts("_unityReloadData")) EXPECT_NE(r, Out() + "/share.mp4");

    // The next movie ends on its own completion only.
    gen->StopRecording();
    host.calls.clear();
    host.answers["_getCurrentGifBundlePath"] = Packs() + "/movie_short";
    gen->Marge1_1MP4FromNative("second");
    ASSERT_TRUE(AwaitRecording());
    gen->StopRecording();  // cancel the second while the first's worker might still be finishing
    // No frame passes between the cancel and this request, so a completion of the second movie
    // would arrive while the third is running. It must not be taken for the third's own.
    gen->Marge1_1MP4FromNative("third");
    ASSERT_TRUE(AwaitReload());
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{Out() + "/share.mp4"}));
    SettleRecordings();
    // Counted again after the workers are done, because a late completion could not have shown up
    // in the check just before.
    EXPECT_EQ(Texts("_unityReloadData").size(), 1u) << "no late result of a cancelled movie";
    const auto probe = mediaprobe::Streams(Out() + "/share.mp4");
    EXPECT_TRUE(mediaprobe::Stream(probe, "video"));
}

}  // namespace
