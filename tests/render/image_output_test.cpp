/*
 * Checks that pixels survive the trip into PNG files and that a post-processing profile is parsed
 * and drawn. Seeded noise goes through the encoder or the sequence writer and is decoded again for
 * an exact comparison, with rows flipped where the input ran bottom row first. Writes are made to
 * fail by naming a folder that does not exist. The sequence writer works in the background, so its
 * files are looked at after WaitAll or after the writer is destroyed.
 */
#include "render/RenderFixture.h"

#include <chrono>
#include <random>
#include <thread>

#include "platform/Resources.h"
#include "platform/render/ImageSequenceWriter.h"
#include "platform/render/PngEncoder.h"
#include "platform/render/PostProcessing.h"

namespace rendertest {

namespace {
// The same seed gives the same bytes, and a different seed per frame lets a comparison notice
// frames that were swapped.
std::vector<uint8_t> Noise(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (auto& b : px) b = static_cast<uint8_t>(rng());
    return px;
}
// The process id keeps test processes running side by side apart. Leftovers under the same path
// are removed first, because FailedWriteLeavesNoFile relies on the folder starting empty.
std::filesystem::path TempFolder(const std::string& name) {
    auto p = std::filesystem::temp_directory_path() / ("tavimo_render_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}
}  // namespace

// Every option set round-trips exactly, both row orders; bad arguments give nothing.
TEST(PngEncoder, RoundTripsEveryOptionAndRowOrder) {
    // Unequal, odd sides: a row is 37 * 4 = 148 bytes, so mixing up width and height or the row
    // length shifts the decoded pixels.
    const int w = 37, h = 23;
    const auto px = Noise(w, h, 7);
    const PngOptions options[] = {{1, PngFilter::Sub}, {1, PngFilter::None}, {1, PngFilter::Up}, {0, PngFilter::Sub},
                                  {6, PngFilter::Adaptive}, {9, PngFilter::Paeth}};
    for (const auto& o : options)
        for (bool bottomUp : {false, true}) {
            const auto png = EncodeRgbaPng(px, w, h, bottomUp, o);
            DecodedImage img;
            ASSERT_TRUE(DecodeImage(png, img)) << o.compressionLevel;
            EXPECT_EQ(img.rgba, bottomUp ? FlipRows(px, w, h) : px) << "level " << o.compressionLevel << " bottomUp " << bottomUp;
        }
    EXPECT_TRUE(EncodeRgbaPng(px, 0, h, false).empty());
    // The full image is 37 * 23 * 4 = 3404 bytes; a span of 3403 must be refused.
    EXPECT_TRUE(EncodeRgbaPng(std::span(px).first(px.size() - 1), w, h, false).empty());
}

TEST(PngEncoder, FailedWriteLeavesNoFile) {
    const auto folder = TempFolder("pngfail");
    const auto px = Noise(4, 4, 1);
    std::string why;
    EXPECT_FALSE(WriteRgbaPng((folder / "missing" / "0.png").string(), px, 4, 4, false, {}, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    ASSERT_TRUE(WriteRgbaPng((folder / "ok.png").string(), px, 4, 4, false));
    EXPECT_FALSE(std::filesystem::exists(folder / "ok.png.part"));
    std::filesystem::remove_all(folder);
}

// Many frames over several workers: each file holds its own frame, names as queued; failures come back in
// queue order and the rest is written.
TEST(ImageSequenceWriter, KeepsNamesAndReportsFailuresInOrder) {
    const auto folder = TempFolder("seq");
    const int w = 16, h = 8, frames = 24;
    ImageSequenceWriter writer(3, 2);
    std::vector<std::vector<uint8_t>> sent;
    for (int i = 0; i < frames; ++i) {
        sent.push_back(Noise(w, h, 100 + i));
        // Frames 5 and 17 fail because their folder is never created. Their paths still carry the
        // index, so the failures can be told apart below; the slash in "/5.png" keeps a name like
        // 15.png from matching.
        if (i == 5 || i == 17) writer.Enqueue((folder / "nope" / (std::to_string(i) + ".png")).string(), sent.back(), w, h);
        else writer.EnqueueFrame(folder.string(), i, sent.back(), w, h);
    }
    const auto report = writer.WaitAll();
    EXPECT_EQ(report.written, static_cast<size_t>(frames - 2));
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_NE(report.failures[0].path.find("/5.png"), std::string::npos);
    EXPECT_NE(report.failures[1].path.find("/17.png"), std::string::npos);
    for (int i = 0; i < frames; ++i) {
        if (i == 5 || i == 17) continue;
        DecodedImage img;
        ASSERT_TRUE(DecodeImage(ReadFile(folder / (std::to_string(i) + ".png")), img)) << i;
        EXPECT_EQ(img.rgba, FlipRows(sent[i], w, h)) << "frame " << i;
    }
    EXPECT_EQ(writer.pending(), 0u);
    EXPECT_TRUE(writer.WaitAll().ok()) << "a report covers writes since the last one";
    std::filesystem::remove_all(folder);
}

TEST(ImageSequenceWriter, DestructorFinishesQueuedFrames) {
    const auto folder = TempFolder("dtor");
    {
        // The inner scope ends the writer's life without a WaitAll, so the files are sure to exist
        // below only if the destructor waits for the queue.
        ImageSequenceWriter writer(1, 1);
        for (int i = 0; i < 6; ++i) writer.EnqueueFrame(folder.string(), i, Noise(64, 64, i), 64, 64);
    }
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(std::filesystem::exists(folder / (std::to_string(i) + ".png"))) << i;
    std::filesystem::remove_all(folder);
}

// A cancelled sequence: frames no worker has started are dropped, the rest is written whole and in order
// (one worker takes the queue in order). Failures are counted before WaitAll, which reports and resets them.
TEST(ImageSequenceWriter, DiscardDropsOnlyUnstartedFramesAndFailuresAreSeenEarly) {
    const auto folder = TempFolder("discard");
    const int side = 256, frames = 40;
    std::vector<std::vector<uint8_t>> px;
    for (int i = 0; i < frames; ++i) px.push_back(Noise(side, side, 300 + i));
    ImageSequenceWriter writer(1, frames);
    for (int i = 0; i < frames; ++i) writer.EnqueueFrame(folder.string(), i, std::move(px[i]), side, side);
    // Once the first frame is on disk, the worker is busy with the second and the rest wait.
    for (int i = 0; i < 2000 && writer.pending() == static_cast<size_t>(frames); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const size_t dropped = writer.DiscardQueued();
    auto report = writer.WaitAll();
    EXPECT_GT(dropped, 0u);
    EXPECT_GE(report.written, 1u);
    EXPECT_EQ(report.written + dropped, static_cast<size_t>(frames));
    EXPECT_TRUE(report.ok());
    EXPECT_GT(report.encodeSeconds, 0.0);
    EXPECT_GT(report.writeSeconds, 0.0);
    // The written frames are the front of the queue: with 3 written and 37 dropped, 0.png to 2.png
    // exist and 3.png to 39.png do not.
    for (int i = 0; i < frames; ++i)
        EXPECT_EQ(std::filesystem::exists(folder / (std::to_string(i) + ".png")), static_cast<size_t>(i) < report.written) << i;

    writer.Enqueue((folder / "nope" / "0.png").string(), Noise(4, 4, 1), 4, 4);
    // Polls pending() because WaitAll would hand out the failure and set the count back to 0
    // before it could be checked.
    for (int i = 0; i < 2000 && writer.pending() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(writer.failureCount(), 1u) << "seen without waiting";
    report = writer.WaitAll();
    EXPECT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(writer.failureCount(), 0u);
    std::filesystem::remove_all(folder);
}

TEST(PostProcessingProfile, ParsesAndRefuses) {
    struct Case {
        const char* json;
        bool ok;
    };
    // Each text is valid JSON, so a refusal comes from its content: a wrong type, no effects list,
    // an effect without a name, a parameter that is text, or an array at the top. An empty effects
    // list is accepted. The first case is read again after the loop and must stay first.
    const Case cases[] = {
        {R"({"type":"PostProcessingProfile","effects":[{"effect":"SilhouetteOutline","params":{"_Width":3,"_OutlineColor":[1,0,0]}}]})", true},
        {R"({"type":"PostProcessingProfile","effects":[]})", true},
        {R"({"type":"Something","effects":[]})", false},
        {R"({"type":"PostProcessingProfile"})", false},
        {R"({"type":"PostProcessingProfile","effects":[{"params":{}}]})", false},
        {R"({"type":"PostProcessingProfile","effects":[{"effect":"X","params":{"a":"text"}}]})", false},
        {R"([1,2])", false}};
    for (const auto& c : cases) {
        std::string why;
        auto p = PostProcessingProfile::FromJson(nlohmann::json::parse(c.json), &why);
        EXPECT_EQ(p != nullptr, c.ok) << c.json;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.json;
        }
    }
    auto p = PostProcessingProfile::FromJson(nlohmann::json::parse(cases[0].json));
    EXPECT_FLOAT_EQ(p->effects[0].floats.at("_Width"), 3);
    // The three numbers given become a vec4 with 1 as the fourth component.
    EXPECT_EQ(p->effects[0].vectors.at("_OutlineColor"), glm::vec4(1, 0, 0, 1));
}

// The sticker profile from the built-in resources puts a light band around the silhouette on the
// transparent background and leaves the figure and the far background alone.
TEST_F(RenderTest, StickerProfileOutlinesTheSilhouette) {
    auto profile = Resources::Load<PostProcessingProfile>("StickerProcessingProfile");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Resources::Load<PostProcessingProfile>("shaders/shaders"), nullptr) << "not a profile";
    Camera* cam = MakeCamera({0, 0, 5});
    cam->orthographic = true;
    cam->orthographicSize = 2;  // 64 px = 2 units on 64 rows: 1 unit = 16 px
    // At 16 px per unit the 2-unit quad is 32 px wide and centred, so it starts at (64 - 32) / 2 =
    // 16 and ends before 48. This shot is taken before the profile is attached and serves as the
    // baseline.
    const auto plain = Shoot(cam, {Item(Quad(2, 2), Mat("Unlit/Color", {0.2f, 0.2f, 0.8f, 1}))}, 64, 64);
    cam->gameObject()->AddComponent<PostProcessingBehaviour>()->profile = profile;
    const auto sticker = Shoot(cam, {Item(Quad(2, 2), Mat("Unlit/Color", {0.2f, 0.2f, 0.8f, 1}))}, 64, 64);
    // The quad covers x,y in [16, 48).
    EXPECT_EQ(At(sticker, 64, 32, 32), At(plain, 64, 32, 32)) << "inside unchanged";
    // Column 14 is transparent without the profile, so the white found there in the next check
    // comes from the effect and not from the quad.
    EXPECT_EQ(At(plain, 64, 14, 32).a, 0);
    EXPECT_EQ(At(sticker, 64, 14, 32), (Rgba8{255, 255, 255, 255})) << "2 px outside: the band";
    EXPECT_EQ(At(sticker, 64, 32, 50).a, 255) << "above the quad too";
    EXPECT_EQ(At(sticker, 64, 4, 4).a, 0) << "far background stays transparent";
    // Disabled: no effect.
    cam->GetComponent<PostProcessingBehaviour>()->SetEnabled(false);
    EXPECT_EQ(Shoot(cam, {Item(Quad(2, 2), Mat("Unlit/Color", {0.2f, 0.2f, 0.8f, 1}))}, 64, 64), plain);
}

}  // namespace rendertest
