// Camera filters over a colour chart: one picture per filter family against its reference image, every
// vintage look different from the others and from no filter, the filter chain following the components
// on the camera's object, and the colour tables of the content generator read back as the looks.
//
// Regenerate the references (only after a deliberate change of a look) with:
//   TAVIMO_UPDATE_GOLDEN=1 build/tests/tavimo_tests --gtest_filter='CameraFilterGolden*'
#include "render/RenderFixture.h"

#include <functional>
#include <set>
#include <tuple>

#include "platform/Resources.h"
#include "platform/render/CameraFilters.h"
#include "platform/render/PngEncoder.h"

namespace rendertest {

namespace {

constexpr int kSide = 96;
constexpr double kTolerance = 1.0;  // mean per-channel difference, 0..255

// Hues across, light to dark downwards, a grey ramp at the bottom and a bright spot for the bloom.
std::shared_ptr<Texture2D> Chart() {
    auto tex = std::make_shared<Texture2D>(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float u = x / float(kSide - 1), v = y / float(kSide - 1);
            glm::vec3 c;
            if (v > 0.8f) {
                c = glm::vec3(u);
            } else {
                const glm::vec3 hue = glm::clamp(glm::abs(glm::mod(u * 6.0f + glm::vec3(0, 4, 2), 6.0f) - 3.0f) - 1.0f, 0.0f, 1.0f);
                c = hue * (1 - v);
            }
            if (glm::length(glm::vec2(u - 0.5f, v - 0.4f)) < 0.06f) c = glm::vec3(1);
            tex->SetPixel(x, y, {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255});
        }
    return tex;
}

class CameraFilterGolden : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        RegisterCameraFilterTypes();
        cam = MakeCamera({0, 0, 5});
        cam->orthographic = true;
        cam->orthographicSize = 1;
        auto mat = std::make_shared<Material>("Unlit/Texture");
        mat->SetColor("_Color", glm::vec4(1));
        mat->SetMainTexture(Chart());
        chart = Item(Quad(2, 2), mat);
    }
    std::vector<uint8_t> Shot() { return Shoot(cam, {chart}, kSide, kSide); }
    void Clear() {
        for (auto* f : cam->gameObject()->GetComponents<CameraFilter>()) DestroyImmediate(f);
    }
    Camera* cam = nullptr;
    DrawItem chart;
};

TEST_F(CameraFilterGolden, EachFamilyMatchesItsReference) {
    struct Case {
        std::string name;
        std::function<void(GameObject&)> add;
    };
    const Case cases[] = {
        {"vintage_nashville", [](GameObject& go) { go.AddComponent<FastVintageFilter>()->Filter = VintageLook::Nashville; }},
        {"lofi_finlala", [](GameObject& go) {
             auto* f = go.AddComponent<LoFiPaletteFilter>();
             f->Palette = LoFiPalette::FinlalA;
             f->PixelSize = 24;
         }},
        {"bloom", [](GameObject& go) { go.AddComponent<BloomFilter>()->Threshold = 0.45f; }},
        {"comic_book", [](GameObject& go) { go.AddComponent<ComicBookFilter>(); }},
    };
    const std::vector<uint8_t> plain = Shot();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Clear();
        k.add(*cam->gameObject());
        const std::vector<uint8_t> px = Shot();
        EXPECT_GT(MeanDiff(px, plain), 4.0) << "the filter changes the picture";
        const std::string golden = std::string(TAVIMO_SOURCE_DIR) + "/tests/render/golden/filter_" + k.name + ".png";
        if (std::getenv("TAVIMO_UPDATE_GOLDEN")) {
            ASSERT_TRUE(WriteRgbaPng(golden, px, kSide, kSide, true));
            continue;
        }
        DecodedImage ref;
        ASSERT_TRUE(DecodeImage(ReadFile(golden), ref)) << "missing reference " << golden;
        EXPECT_LE(MeanDiff(FlipRows(px, kSide, kSide), ref.rgba), kTolerance) << golden;
    }
}

TEST_F(CameraFilterGolden, EveryVintageLookDiffersFromTheOthers) {
    std::vector<std::vector<uint8_t>> shots;
    for (int look = 1; look <= 27; ++look) {
        Clear();
        cam->gameObject()->AddComponent<FastVintageFilter>()->Filter = static_cast<VintageLook>(look);
        shots.push_back(Shot());
    }
    for (int a = 0; a < 27; ++a)
        for (int b = a + 1; b < 27; ++b)
            EXPECT_GT(MeanDiff(shots[a], shots[b]), 2.0) << VintageLookName(a + 1) << " and " << VintageLookName(b + 1) << " look alike";
}

TEST_F(CameraFilterGolden, ChainFollowsTheComponentsAndAmountMixes) {
    const std::vector<uint8_t> plain = Shot();
    auto* f = cam->gameObject()->AddComponent<FastVintageFilter>();
    f->Filter = VintageLook::Inkwell;
    const std::vector<uint8_t> ink = Shot();
    // Inkwell is grey: every pixel has r = g = b (within rounding).
    for (size_t i = 0; i < ink.size(); i += 4) ASSERT_LE(std::abs(int(ink[i]) - int(ink[i + 2])), 2) << i;
    f->Amount = 0;
    EXPECT_LE(MeanDiff(Shot(), plain), 0.5) << "amount 0 is the original";
    f->Amount = 1;
    f->SetEnabled(false);
    EXPECT_LE(MeanDiff(Shot(), plain), 0.5) << "a disabled filter leaves the chain";
    f->SetEnabled(true);
    EXPECT_EQ(CameraFilter::ChainOf(*cam).size(), 1u);
    DestroyImmediate(f);
    EXPECT_TRUE(CameraFilter::ChainOf(*cam).empty());
    EXPECT_LE(MeanDiff(Shot(), plain), 0.5) << "a destroyed filter leaves the chain";
    // A look number that names nothing leaves the picture as it is.
    cam->gameObject()->AddComponent<FastVintageFilter>()->Filter = static_cast<VintageLook>(99);
    EXPECT_LE(MeanDiff(Shot(), plain), 0.5);
}

TEST_F(CameraFilterGolden, GeneratedTablesAreStripsOfTheirLooks) {
    struct Case {
        std::string path;
        size_t maxColours;  // distinct cell colours at most (palettes are few)
        bool grey;          // every cell has r = g = b
    };
    std::vector<Case> cases;
    for (int look = 1; look <= 27; ++look) cases.push_back({"Filters/Vintage/" + VintageLookName(look), SIZE_MAX, look == 9});
    for (int p : {27, 30, 31}) cases.push_back({"Filters/LoFi/" + LoFiPaletteName(p), 8, false});
    std::set<std::vector<uint8_t>> distinctTables;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        Resources::ClearCache();
        auto tex = Resources::Load<Texture2D>(k.path);
        ASSERT_TRUE(tex);
        ColorLut lut;
        ASSERT_TRUE(ColorLut::FromTexture(*tex, lut));
        ASSERT_EQ(lut.size, 32);
        distinctTables.insert(lut.strip);
        std::set<std::tuple<int, int, int>> colours;
        double fromIdentity = 0;
        const int n = lut.size;
        for (int r = 0; r < n; ++r)
            for (int g = 0; g < n; ++g)
                for (int b = 0; b < n; ++b) {
                    const glm::vec3 c = lut.Cell(r, g, b);
                    colours.insert({int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)});
                    fromIdentity += glm::length(c - glm::vec3(r, g, b) / float(n - 1));
                    if (k.grey) {
                        ASSERT_LE(std::fabs(c.r - c.b) + std::fabs(c.g - c.b), 2.5f / 255) << r << "," << g << "," << b;
                    }
                }
        EXPECT_LE(colours.size(), k.maxColours);
        EXPECT_GT(fromIdentity / (n * n * n), 0.02) << "a look is no identity";
    }
    EXPECT_EQ(distinctTables.size(), cases.size());
    // A picture of the wrong shape is no table.
    ColorLut none;
    EXPECT_FALSE(ColorLut::FromTexture(Texture2D(16, 16), none));
    // Make and read back agree on where a cell lives.
    const ColorLut made = ColorLut::Make(4, [](glm::vec3 c) { return glm::vec3(c.b, c.r, c.g); });
    ColorLut back;
    ASSERT_TRUE(ColorLut::FromTexture(*made.ToTexture(), back));
    EXPECT_NEAR(back.Cell(3, 0, 1).r, 1 / 3.0f, 0.01f);
    EXPECT_NEAR(back.Cell(3, 0, 1).g, 1.0f, 0.01f);
    EXPECT_NEAR(back.Cell(3, 0, 1).b, 0.0f, 0.01f);
}

}  // namespace

}  // namespace rendertest
