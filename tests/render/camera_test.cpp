#include "render/RenderFixture.h"

#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/render/PngEncoder.h"

namespace rendertest {

namespace {
int CountAlpha(const std::vector<uint8_t>& px, uint8_t minAlpha) {
    int n = 0;
    for (size_t i = 3; i < px.size(); i += 4) n += px[i] >= minAlpha;
    return n;
}
// Rows (from the bottom) that hold at least one covered pixel: [first, last], or {-1, -1}.
std::pair<int, int> CoveredRows(const std::vector<uint8_t>& px, int w, int h) {
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (At(px, w, x, y).a > 128) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}
}  // namespace

// A camera clearing to (1,1,1,0) keeps alpha 0 wherever nothing is drawn, through read-back and PNG, and the
// PNG's first row is the top of the picture.
TEST_F(RenderTest, AlphaZeroClearSurvivesPngAndRowsAreTopDown) {
    Camera* cam = MakeCamera();
    cam->rect = {0, 0.5f, 1, 0.5f};  // content only in the top half
    // A quad filling the view: opaque red.
    const auto px = Shoot(cam, {Item(Quad(40, 40), Mat("Unlit/Color", {1, 0, 0, 1}))}, 64, 64);
    Texture2D tex(64, 64);
    ASSERT_TRUE(ReadPixels(tex, 0, 0, 64, 64, 0, 0, cam->targetTexture.get()));
    const std::vector<uint8_t> viaTexture = tex.EncodeToPNG();
    const std::vector<uint8_t> direct = EncodeRgbaPng(px, 64, 64, true);
    for (const auto* png : {&viaTexture, &direct}) {
        DecodedImage img;
        ASSERT_TRUE(DecodeImage(*png, img));
        ASSERT_EQ(img.width, 64);
        auto pixel = [&](int x, int yFromTop) {
            const size_t i = (static_cast<size_t>(yFromTop) * 64 + x) * 4;
            return Rgba8{img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
        };
        EXPECT_EQ(pixel(10, 5), (Rgba8{255, 0, 0, 255})) << "top row is the camera's content";
        const Rgba8 bottom = pixel(10, 60);
        EXPECT_EQ(bottom.a, 0) << "untouched bottom half is transparent";
        int nonZeroAlpha = 0;
        for (int y = 32; y < 64; ++y)
            for (int x = 0; x < 64; ++x) nonZeroAlpha += pixel(x, y).a != 0;
        EXPECT_EQ(nonZeroAlpha, 0);
    }
    // The camera's own clear colour with alpha 0, nothing drawn.
    cam->rect = {0, 0, 1, 1};
    const auto empty = Shoot(cam, {}, 32, 32);
    EXPECT_EQ(CountAlpha(empty, 1), 0);
    EXPECT_EQ(At(empty, 32, 5, 5), (Rgba8{255, 255, 255, 0}));
}

// The viewport rectangle bounds both the clear and the drawing, in pixels of the target.
TEST_F(RenderTest, ViewportRectBoundsClearAndDraw) {
    struct Case {
        Rect rect;
        int x0, y0, x1, y1;  // covered pixel box on a 100x80 target, bottom-left origin, exclusive end
    };
    const Case cases[] = {{{0, 0, 1, 1}, 0, 0, 100, 80},
                          {{0.5f, 0, 0.5f, 0.5f}, 50, 0, 100, 40},
                          {{0.1f, 0.25f, 0.3f, 0.5f}, 10, 20, 40, 60},
                          {{0.8f, 0.8f, 0.5f, 0.5f}, 80, 64, 100, 80}};  // clipped at the edge
    for (const auto& c : cases) {
        Camera* cam = MakeCamera();
        cam->targetTexture = std::make_shared<RenderTexture>(100, 80, 24);
        // First fill the whole target green through a full-view camera, then draw red in the rect.
        Camera* fill = MakeCamera();
        fill->targetTexture = cam->targetTexture;
        fill->backgroundColor = {0, 1, 0, 1};
        ASSERT_TRUE(fill->Render());
        cam->rect = c.rect;
        cam->backgroundColor = {0, 0, 1, 1};
        Graphics::DrawMesh(Item(Quad(1000, 1000), Mat("Unlit/Color", {1, 0, 0, 1})));
        ASSERT_TRUE(cam->Render());
        Graphics::ClearQueuedDraws();
        std::vector<uint8_t> px;
        ASSERT_TRUE(cam->targetTexture->ReadPixelsBottomUp(px));
        int wrong = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                const Rgba8 want = inside ? Rgba8{255, 0, 0, 255} : Rgba8{0, 255, 0, 255};
                wrong += !(At(px, 100, x, y) == want);
            }
        EXPECT_EQ(wrong, 0) << "rect " << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height;
        DestroyImmediate(cam->gameObject());
        DestroyImmediate(fill->gameObject());
    }
}

// Orthographic size is half the view height in world units, independent of distance; perspective shrinks
// with distance.
TEST_F(RenderTest, OrthographicSizeAndDistance) {
    struct Case {
        bool ortho;
        float size;
        float distance;
        int rows;  // covered rows of a 2-unit-tall quad on a 128-row target (±1)
    };
    // Perspective 60° at distance d: view height 2*d*tan(30°); 2 units cover 128*2/(2*d*0.57735) rows.
    const Case cases[] = {{true, 2, 5, 64}, {true, 2, 20, 64}, {true, 4, 5, 32},
                          {false, 0, 5, 44}, {false, 0, 10, 22}};
    for (const auto& c : cases) {
        Camera* cam = MakeCamera({0, 0, c.distance});
        cam->orthographic = c.ortho;
        cam->orthographicSize = c.size;
        const auto px = Shoot(cam, {Item(Quad(2, 2), Mat("Unlit/Color", {1, 0, 0, 1}))}, 128, 128);
        const auto [first, last] = CoveredRows(px, 128, 128);
        ASSERT_GE(first, 0);
        EXPECT_NEAR(last - first + 1, c.rows, 1) << (c.ortho ? "ortho size " : "perspective at ") << (c.ortho ? c.size : c.distance);
        EXPECT_NEAR((first + last) / 2.0, 63.5, 1.0) << "centred";
        DestroyImmediate(cam->gameObject());
    }
}

// Items on layers outside the culling mask are not drawn.
TEST_F(RenderTest, CullingMaskSkipsLayers) {
    struct Case {
        int mask;
        int layer;
        bool drawn;
    };
    const Case cases[] = {{-1, 0, true}, {1 << 5, 5, true}, {1 << 5, 4, false}, {0, 0, false}, {~(1 << 8), 8, false}};
    for (const auto& c : cases) {
        Camera* cam = MakeCamera({0, 0, 5});
        cam->cullingMask = c.mask;
        const auto px = Shoot(cam, {Item(Quad(2, 2), Mat("Unlit/Color", {1, 0, 0, 1}), glm::mat4(1), c.layer)}, 32, 32);
        EXPECT_EQ(CountAlpha(px, 255) > 0, c.drawn) << "mask " << c.mask << " layer " << c.layer;
        DestroyImmediate(cam->gameObject());
    }
}

// Blend shapes and skinning on the GPU give the same picture as the same deformation applied to the mesh
// on the CPU, and a weight change changes the picture.
TEST_F(RenderTest, BlendShapeAndSkinningMatchCpuDeformation) {
    Model m = BuildSkinnedFigure({.triangles = 64});
    struct Case {
        float bend, smile;
    };
    const Case cases[] = {{0, 0}, {0, 100}, {0, 50}, {40, 0}, {-25, 100}};
    Camera* cam = MakeCamera({5, 2, 5}, 225);  // from the side: the smile moves vertices along z
    std::vector<uint8_t> neutral;
    for (const auto& c : cases) {
        DrawItem gpu = FigureItem(m, c.bend, c.smile);
        // The CPU twin: vertices blended and skinned here, drawn unskinned.
        auto mesh = std::make_shared<Mesh>(*gpu.mesh);
        mesh->gpu = {};
        for (size_t v = 0; v < mesh->vertices.size(); ++v) {
            glm::vec3 p = mesh->vertices[v] + mesh->blendShapes[0].deltaVertices[v] * (c.smile / 100.0f);
            glm::mat4 s(0);
            for (int k = 0; k < 4; ++k) s += gpu.skinMatrices[mesh->boneWeights[v].boneIndex[k]] * mesh->boneWeights[v].weight[k];
            mesh->vertices[v] = glm::vec3(s * glm::vec4(p, 1));
        }
        mesh->boneWeights.clear();
        mesh->blendShapes.clear();
        mesh->MarkChanged();
        DrawItem cpu = gpu;
        cpu.mesh = mesh;
        cpu.skinMatrices.clear();
        cpu.blendShapeWeights.clear();
        const auto a = Shoot(cam, {gpu}, 128, 128);
        const auto b = Shoot(cam, {cpu}, 128, 128);
        EXPECT_LT(MeanDiff(a, b), 0.05) << "bend " << c.bend << " smile " << c.smile;
        if (c.bend == 0 && c.smile == 0) neutral = a;
        else EXPECT_GT(MeanDiff(a, neutral), 0.2) << "bend " << c.bend << " smile " << c.smile << " changes the picture";
    }
}

// Unknown shader: warned once however often it is drawn, and drawn with the fallback (its colour).
TEST_F(RenderTest, MissingShaderWarnsOnceAndDrawsFallback) {
    LogCapture log;
    auto mat = Mat("Tavemo/NoSuchShader", {0, 0, 1, 1});
    Camera* cam = MakeCamera({0, 0, 5});
    std::vector<uint8_t> px;
    for (int i = 0; i < 3; ++i) px = Shoot(cam, {Item(Quad(2, 2), mat)}, 32, 32);
    EXPECT_EQ(log.Count("Tavemo/NoSuchShader"), 1);
    EXPECT_EQ(At(px, 32, 16, 16), (Rgba8{0, 0, 255, 255}));
    // Its properties are kept for a shader that may arrive later.
    EXPECT_EQ(mat->GetColor("_Color"), glm::vec4(0, 0, 1, 1));
}

// Transparent shaders blend colour, and coverage accumulates in alpha, so a half-transparent layer on the
// transparent background keeps its own colour at alpha 1/2; the capture pass clears near-empty pixels.
TEST_F(RenderTest, TransparentBlendingAndClearPass) {
    Camera* cam = MakeCamera({0, 0, 5});
    auto half = Mat("Unlit/Transparent", {0, 1, 0, 0.5f});
    auto faint = Mat("Unlit/Transparent", {1, 0, 0, 0.01f});
    const auto px = Shoot(cam, {Item(Quad(2, 2), half), Item(Quad(8, 8), faint, glm::translate(glm::mat4(1), glm::vec3(0, 0, -1)))}, 64, 64);
    const Rgba8 centre = At(px, 64, 32, 32);
    EXPECT_NEAR(centre.a, 129, 2);
    EXPECT_GE(centre.g, 253) << "green over the white clear colour";
    EXPECT_NEAR(centre.r, 127, 3) << "half of the clear colour's red shows through";
    EXPECT_LE(At(px, 64, 4, 32).a, 3) << "the faint layer leaves near-zero coverage";
    EXPECT_GT(At(px, 64, 4, 32).a, 0);
    // The capture's transparency pass: near-empty pixels become (0,0,0,0), covered ones stay.
    Material clear("Tavimo/ClearOrNot");
    ASSERT_TRUE(Graphics::Blit(*cam->targetTexture, cam->targetTexture.get(), &clear));
    std::vector<uint8_t> after;
    ASSERT_TRUE(cam->targetTexture->ReadPixelsBottomUp(after));
    EXPECT_EQ(At(after, 64, 4, 32), (Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(At(after, 64, 32, 32), centre);
}

// Textures upload on demand by version, and a texture change shows in the next render.
TEST_F(RenderTest, TextureUploadFollowsVersion) {
    auto tex = std::make_shared<Texture2D>(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) tex->SetPixel(x, y, {255, 0, 0, 255});
    auto mat = Mat("Unlit/Transparent", {1, 1, 1, 1});
    mat->SetMainTexture(tex);
    Camera* cam = MakeCamera({0, 0, 5});
    const uint64_t before = GpuRenderer::stats().textureUploads;
    auto a = Shoot(cam, {Item(Quad(2, 2), mat)}, 32, 32);
    auto b = Shoot(cam, {Item(Quad(2, 2), mat)}, 32, 32);
    EXPECT_EQ(GpuRenderer::stats().textureUploads - before, 1u) << "the same version is not uploaded again";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) tex->SetPixel(x, y, {0, 0, 255, 255});
    auto c = Shoot(cam, {Item(Quad(2, 2), mat)}, 32, 32);
    EXPECT_EQ(GpuRenderer::stats().textureUploads - before, 2u);
    EXPECT_EQ(At(a, 32, 16, 16), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At(c, 32, 16, 16), (Rgba8{0, 0, 255, 255}));
    // Freed with the asset: destroying it releases the slot.
    EXPECT_NE(tex->gpu.handle, 0u);
    tex->Destroy();
    EXPECT_EQ(tex->gpu.handle, 0u);
    auto d = Shoot(cam, {Item(Quad(2, 2), mat)}, 32, 32);  // a dead texture draws as the default white
    EXPECT_EQ(At(d, 32, 16, 16), (Rgba8{255, 255, 255, 255}));
}

// Several textures first used by one draw each land on their own sampler.
TEST_F(RenderTest, NewTexturesOfOneDrawBindToTheirOwnSamplers) {
    auto solid = [](int w, int h, auto colourAt) {
        auto t = std::make_shared<Texture2D>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->SetPixel(x, y, colourAt(x, y));
        t->wrapMode = TextureWrapMode::Clamp;
        return t;
    };
    auto head = Mat("Tavemo/Head", {1, 1, 1, 1}, 0);
    head->SetMainTexture(solid(4, 4, [](int, int) { return Rgba8{0, 255, 0, 255}; }));
    head->SetTexture("_Mouth", solid(4, 4, [](int x, int) { return x < 2 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 0, 0}; }));
    head->SetTexture("_Beard", solid(4, 4, [](int, int y) { return y < 2 ? Rgba8{0, 0, 255, 255} : Rgba8{0, 0, 0, 0}; }));
    head->SetColor("_MouthColor", glm::vec4(1));
    head->SetColor("_BeardColor", glm::vec4(1));
    Camera* cam = MakeCamera({0, 0, 5});
    cam->orthographic = true;
    cam->orthographicSize = 1;
    const auto px = Shoot(cam, {Item(Quad(2, 2), head)}, 64, 64);
    // The camera looks along -z, so the quad's left (u = 0) is on the right of the picture; rows top-down
    // in the texture are the quad's top.
    EXPECT_EQ(At(px, 64, 8, 8), (Rgba8{0, 255, 0, 255})) << "main texture only";
    EXPECT_EQ(At(px, 64, 56, 8), (Rgba8{255, 0, 0, 255})) << "mouth layer";
    EXPECT_EQ(At(px, 64, 8, 56), (Rgba8{0, 0, 255, 255})) << "beard layer";
    EXPECT_EQ(At(px, 64, 56, 56), (Rgba8{255, 0, 0, 255})) << "mouth over beard";
}

// No EGL display: rendering answers false, the failure is logged once, targets stay untouched, and the
// frame loop runs on.
TEST_F(RenderTest, NoDisplayKeepsRunningWithoutPictures) {
    Camera* cam = MakeCamera({0, 0, 5});
    auto px = Shoot(cam, {Item(Quad(2, 2), Mat("Unlit/Color", {1, 0, 0, 1}))}, 16, 16);
    LogCapture log;
    RenderDevice::SimulateUnavailable(true);
    struct Restore {
        ~Restore() { RenderDevice::SimulateUnavailable(false); }
    } restore;
    EXPECT_FALSE(RenderDevice::Acquire());
    EXPECT_FALSE(cam->Render());
    cam->targetTexture = std::make_shared<RenderTexture>(16, 16);
    EXPECT_FALSE(cam->Render());
    std::vector<uint8_t> out;
    EXPECT_FALSE(cam->targetTexture->ReadPixelsBottomUp(out));
    EXPECT_TRUE(out.empty());
    Texture2D tex(16, 16);
    tex.SetPixel(1, 1, {9, 9, 9, 9});
    EXPECT_FALSE(ReadPixels(tex, 0, 0, 16, 16, 0, 0, cam->targetTexture.get()));
    EXPECT_EQ(tex.GetPixel(1, 1), (Rgba8{9, 9, 9, 9}));
    cam->targetTexture = nullptr;  // a screen camera in the frame loop
    Engine::StepFrames(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "Rendering unavailable"), 1);
    EXPECT_FALSE(RenderDevice::failureReason().empty());
    RenderDevice::SimulateUnavailable(false);
    EXPECT_TRUE(RenderDevice::Acquire()) << "the device comes back";
    auto again = Shoot(cam, {Item(Quad(2, 2), Mat("Unlit/Color", {1, 0, 0, 1}))}, 16, 16);
    EXPECT_EQ(again, px);
}

// Screen cameras draw every frame in the render phase, in depth order; cameras with a target do not.
TEST_F(RenderTest, ScreenCamerasRenderEachFrameByDepth) {
    Camera* back = MakeCamera({0, 0, 5});
    back->backgroundColor = {0, 0, 1, 1};
    back->depth = 0;
    Camera* front = MakeCamera({0, 0, 5});
    front->backgroundColor = {1, 0, 0, 1};
    front->rect = {0, 0, 0.5f, 1};
    front->depth = 1;
    Camera* offscreen = MakeCamera({0, 0, 5});
    offscreen->targetTexture = std::make_shared<RenderTexture>(8, 8);
    Engine::Step();
    std::vector<uint8_t> px;
    ASSERT_TRUE(RenderTexture::screen().ReadPixelsBottomUp(px));
    const int w = App::screenWidth();
    EXPECT_EQ(At(px, w, 10, 10), (Rgba8{255, 0, 0, 255})) << "the deeper camera draws last";
    EXPECT_EQ(At(px, w, w - 10, 10), (Rgba8{0, 0, 255, 255}));
    EXPECT_FALSE(offscreen->targetTexture->IsCreated());
    back->backgroundColor = {0, 1, 0, 1};
    Engine::Step();
    ASSERT_TRUE(RenderTexture::screen().ReadPixelsBottomUp(px));
    EXPECT_EQ(At(px, w, w - 10, 10), (Rgba8{0, 255, 0, 255})) << "redrawn next frame";
    back->SetEnabled(false);
    front->SetEnabled(false);
    back->backgroundColor = {1, 1, 0, 1};
    Engine::Step();
    ASSERT_TRUE(RenderTexture::screen().ReadPixelsBottomUp(px));
    EXPECT_EQ(At(px, w, w - 10, 10), (Rgba8{0, 255, 0, 255})) << "a disabled camera does not draw";
}

// The camera is a registered component whose fields load from scene data.
TEST_F(RenderTest, CameraFieldsFromSceneData) {
    const TypeInfo* t = TypeRegistry::Find("Camera");
    ASSERT_NE(t, nullptr);
    GameObject* go = GameObject::Create("Cam");
    auto* cam = static_cast<Camera*>(go->AddComponent("Camera"));
    ASSERT_NE(cam, nullptr);
    const Json fields = {{"orthographic", true},     {"fieldOfView", 30},       {"orthographicSize", 2.5},
                         {"nearClipPlane", 0.1},     {"farClipPlane", 50},      {"rect", {0.1, 0.2, 0.5, 0.6}},
                         {"depth", 3},               {"clearFlags", "SolidColor"}, {"backgroundColor", {1, 1, 1, 0}},
                         {"cullingMask", 32}};
    LoadContext ctx;
    int read = 0;
    t->ForEachField([&](const FieldInfo& f) {
        if (fields.contains(f.name)) f.read(*cam, fields[f.name], ctx), ++read;
    });
    EXPECT_EQ(read, 10);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 30);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 2.5f);
    EXPECT_EQ(cam->rect, (Rect{0.1f, 0.2f, 0.5f, 0.6f}));
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(cam->backgroundColor, (Color{1, 1, 1, 0}));
    EXPECT_EQ(cam->cullingMask, 32);
}

// Temporary render textures come back from the pool by size and depth.
TEST_F(RenderTest, TemporaryPoolReusesBySize) {
    auto a = RenderTexture::GetTemporary(64, 32, 24);
    RenderTexture* raw = a.get();
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(a);  // twice: kept once
    EXPECT_EQ(RenderTexture::idleTemporaryCount(), 1u);
    EXPECT_NE(RenderTexture::GetTemporary(64, 32, 0).get(), raw) << "other depth";
    EXPECT_NE(RenderTexture::GetTemporary(32, 64, 24).get(), raw) << "other size";
    auto b = RenderTexture::GetTemporary(64, 32, 24);
    EXPECT_EQ(b.get(), raw);
    EXPECT_EQ(RenderTexture::idleTemporaryCount(), 0u);
}

}  // namespace rendertest
