/*
 * Drives a recorder that shares an object with a camera and turns its view into either PNG bytes,
 * top row first, or raw RGBA, bottom row first. Init comes first: it sets the size, takes a pooled
 * render target and hands it to the camera, and captures before it return nothing and log an
 * error. The tests then check sizes, the empty background, the picture against a plain camera's
 * render, and the return of targets to the pool. The same pool and render device switch serve the
 * whole process, so tests that touch them put them in a known state themselves.
 */
#include "render/RenderFixture.h"

#include "media/CameraRecorder.h"
#include "media/MediaBoot.h"
#include "platform/Log.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace rendertest;
using Tavimo::GIF::CameraRecorder;

class CameraRecorderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        MediaBoot::Register();
    }
    // A record camera at `pos` looking towards -z with a recorder beside it.
    CameraRecorder* MakeRecorder(glm::vec3 pos = {0, 0, 8}) {
        Camera* cam = MakeCamera(pos);
        cam->backgroundColor = {0.2f, 0.4f, 0.6f, 1};  // Init must replace it
        // The recorder goes on the camera's own object; on an object without a camera it captures
        // nothing, as a later test shows.
        return cam->gameObject()->AddComponent<CameraRecorder>();
    }
    // A failed decode only records a failure and still returns the image, so tests assert its size
    // before they read pixels.
    static DecodedImage Decode(const std::vector<uint8_t>& png) {
        DecodedImage img;
        EXPECT_TRUE(DecodeImage(png, img)) << "not a PNG (" << png.size() << " bytes)";
        return img;
    }
};

TEST_F(CameraRecorderTest, CaptureBeforeInitGivesNothingAndSaysSo) {
    CameraRecorder* rec = MakeRecorder();
    LogCapture log;
    EXPECT_TRUE(rec->GetEncodedPNG(true).empty());
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(rec->CaptureBottomUp(false, rgba));
    // One error from each of the two capture calls, the PNG one and the raw one.
    EXPECT_EQ(log.Count(LogLevel::Error, "CameraRecorder has not been initialized!"), 2);
}

// An empty view: the recorder's clear is white with alpha 0; the transparency pass makes it (0, 0, 0, 0).
TEST_F(CameraRecorderTest, EmptyViewIsFullyTransparentAtTheInitSize) {
    struct Case {
        int w, h;
        bool needShader;
        Rgba8 background;
    };
    // Unequal sides would reveal swapped width and height, and a width of 17 gives rows of 68
    // bytes, where padding left in a row would shift the pixels after it.
    for (const Case& c : {Case{300, 200, false, {255, 255, 255, 0}}, Case{64, 64, true, {0, 0, 0, 0}},
                          Case{17, 40, false, {255, 255, 255, 0}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.needShader ? " with pass" : ""));
        CameraRecorder* rec = MakeRecorder();
        rec->Init(c.w, c.h);
        EXPECT_EQ(rec->recordWidth, c.w);
        EXPECT_EQ(rec->recordHeight, c.h);
        ASSERT_TRUE(rec->recordCamera);
        EXPECT_EQ(rec->recordCamera->targetTexture, rec->renderTexture);
        const DecodedImage img = Decode(rec->GetEncodedPNG(c.needShader));
        ASSERT_EQ(img.width, c.w);
        ASSERT_EQ(img.height, c.h);
        // Mismatches are counted so that a wrong background gives one number, not up to 300 * 200
        // = 60000 failure messages.
        int other = 0;
        for (size_t i = 0; i < img.rgba.size(); i += 4)
            other += Rgba8{img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]} != c.background;
        EXPECT_EQ(other, 0);
        DestroyImmediate(rec->gameObject());
    }
}

// A frame of a posed scene against a reference render of the same view by a plain camera, and the PNG's
// first row is the top of the picture.
TEST_F(CameraRecorderTest, FrameMatchesReferenceRenderAndIsTopDown) {
    const auto sphere = Item(Sphere(1.2f), Mat("Unlit/Color", {0.9f, 0.2f, 0.1f, 1}), glm::translate(glm::mat4(1), glm::vec3(0, 1.5f, 0)));
    const auto floor = Item(Quad(6, 1), Mat("Unlit/Color", {0.1f, 0.3f, 0.9f, 1}), glm::translate(glm::mat4(1), glm::vec3(0, -2, 0)));

    Camera* reference = MakeCamera({0, 0, 8});
    // The reference comes bottom row first, so it is flipped to line up with the PNG.
    const std::vector<uint8_t> want = FlipRows(Shoot(reference, {sphere, floor}, 96, 96), 96, 96);
    reference->gameObject()->SetActive(false);

    CameraRecorder* rec = MakeRecorder();
    rec->Init(96, 96);
    // Both captures below draw from this one queue, so it is cleared only after the second.
    Graphics::DrawMesh(sphere);
    Graphics::DrawMesh(floor);
    const DecodedImage got = Decode(rec->GetEncodedPNG(true));
    std::vector<uint8_t> raw;
    ASSERT_TRUE(rec->CaptureBottomUp(true, raw));
    Graphics::ClearQueuedDraws();
    ASSERT_EQ(got.width, 96);

    // Only covered pixels are compared: the reference keeps the white clear, the pass clears it to 0.
    double sum = 0;
    int covered = 0;
    for (size_t i = 0; i < want.size(); i += 4)
        if (want[i + 3] > 250) {
            ++covered;
            for (int k = 0; k < 4; ++k) sum += std::abs(int(want[i + k]) - int(got.rgba[i + k]));
        }
    // At least 921 of the 9216 pixels must be covered; with none, the average below would be 0 /
    // 0.
    ASSERT_GT(covered, 96 * 96 / 10);
    EXPECT_LT(sum / (covered * 4.0), 1.0);
    // The sphere sits above the centre: red near the top of the PNG, the floor's blue below the middle.
    auto pixel = [&](int x, int yFromTop) {
        const size_t i = (static_cast<size_t>(yFromTop) * 96 + x) * 4;
        return Rgba8{got.rgba[i], got.rgba[i + 1], got.rgba[i + 2], got.rgba[i + 3]};
    };
    const Rgba8 top = pixel(48, 30), low = pixel(48, 72);
    EXPECT_GT(top.r, 150);
    EXPECT_LT(top.b, 80);
    EXPECT_GT(low.b, 150);
    EXPECT_LT(low.r, 80);
    // The raw capture is the same picture bottom-up.
    EXPECT_LT(MeanDiff(FlipRows(raw, 96, 96), got.rgba), 0.01);
}

TEST_F(CameraRecorderTest, TargetsGoBackToThePoolOnReinitAndDestroy) {
    // Targets left idle by earlier tests would spoil the exact counts below.
    RenderTexture::ClearTemporaryPool();
    CameraRecorder* rec = MakeRecorder();
    rec->Init(40, 40);
    EXPECT_EQ(RenderTexture::idleTemporaryCount(), 0u);
    rec->Init(50, 30);
    EXPECT_EQ(RenderTexture::idleTemporaryCount(), 1u) << "the 40x40 target is given back";
    const DecodedImage img = Decode(rec->GetEncodedPNG(false));
    EXPECT_EQ(img.width, 50);
    EXPECT_EQ(img.height, 30);
    DestroyImmediate(rec->gameObject());
    // The 40x40 and the 50x30 target are now both idle. An extra target left in the pool by the
    // capture would raise the count.
    EXPECT_EQ(RenderTexture::idleTemporaryCount(), 2u);
}

TEST_F(CameraRecorderTest, NoCameraOrNoDeviceGivesNothing) {
    GameObject* bare = GameObject::Create("NoCamera");
    auto* lonely = bare->AddComponent<CameraRecorder>();
    LogCapture log;
    lonely->Init(32, 32);
    EXPECT_TRUE(lonely->GetEncodedPNG(true).empty());

    CameraRecorder* rec = MakeRecorder();
    rec->Init(32, 32);
    // The checks up to the switch back are EXPECTs, which don't leave the test, so a failure here
    // can't leave the device off for later tests.
    RenderDevice::SimulateUnavailable(true);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(rec->GetEncodedPNG(true).empty());
    EXPECT_FALSE(rec->CaptureBottomUp(true, rgba));
    RenderDevice::SimulateUnavailable(false);
    EXPECT_FALSE(rec->GetEncodedPNG(true).empty()) << "captures again once the device is back";
    // Three captures fail: one without a camera and two without a device. The log is open during
    // Init as well, so more lines are allowed.
    EXPECT_GE(log.Count(LogLevel::Error, "CameraRecorder"), 3);
}

TEST_F(CameraRecorderTest, CurrentCameraIsOpaqueWhiteWithAnOverlay) {
    CameraRecorder* rec = MakeRecorder();
    Camera* cam = rec->GetCurrentCamera();
    ASSERT_EQ(cam, rec->gameObject()->GetComponent<Camera>());
    // MakeRecorder gave the camera a bluish colour, so white here must have been set by the
    // recorder. Alpha is 1, unlike the clear used for captures.
    EXPECT_EQ(cam->backgroundColor.a, 1.0f);
    EXPECT_EQ(cam->backgroundColor.r, 1.0f);
    Transform* canvas = rec->transform()->Find("Canvas");
    ASSERT_TRUE(canvas);
    auto* overlay = canvas->gameObject()->GetComponent<ui::Canvas>();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->renderMode, ui::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(overlay->worldCamera, cam) << "a screen-space-camera canvas without its camera draws nowhere";
    EXPECT_TRUE(canvas->Find("Image"));
}

}  // namespace
