// Golden image of the skinned test figure with a head, at 512x512.
//
// Regenerate the reference (only after a deliberate change of the look) with:
//   TAVIMO_UPDATE_GOLDEN=1 build/tests/tavimo_tests --gtest_filter='RenderGolden*'
// which rewrites tests/render/golden/figure_512.png in the source tree.
#include "render/RenderFixture.h"

#include "platform/render/PngEncoder.h"

namespace rendertest {

namespace {
// Mean per-channel difference (0..255) allowed against the reference. Renders on this driver are
// deterministic; the margin covers driver-version drift, far below what a broken shader or skin costs.
constexpr double kTolerance = 0.35;
const char* kGolden = TAVIMO_SOURCE_DIR "/tests/render/golden/figure_512.png";

enum class Fault { None, NoOutline, NoSkinning, FlatShader, NoBlendShape, NoTexture };

std::vector<DrawItem> GoldenScene(Fault fault) {
    static Model m = BuildSkinnedFigure({.triangles = 400});
    auto body = std::make_shared<Material>(*m.materials[0]);
    auto cloth = std::make_shared<Material>(*m.materials[1]);
    cloth->SetColor("_Color", glm::vec4(0.3f, 0.45f, 0.9f, 1));
    cloth->SetFloat("_Outline", 0.66f);
    if (fault == Fault::NoTexture) body->SetMainTexture(nullptr);
    DrawItem figure = FigureItem(m, 35, fault == Fault::NoBlendShape ? 0 : 100);
    figure.materials = {body, cloth};
    if (fault == Fault::NoSkinning) figure.skinMatrices.clear();
    auto head = Mat(fault == Fault::FlatShader ? "Unlit/Color" : "Tavemo/Head", {0.95f, 0.8f, 0.79f, 1},
                    fault == Fault::NoOutline ? 0.0f : 0.66f);
    auto mouth = std::make_shared<Texture2D>(8, 8);
    for (int y = 5; y < 7; ++y)
        for (int x = 2; x < 6; ++x) mouth->SetPixel(x, y, {255, 255, 255, 255});
    head->SetTexture("_Mouth", mouth);
    head->SetColor("_MouthColor", glm::vec4(0.8f, 0.2f, 0.25f, 1));
    auto glass = Mat("Tavemo/Glass", {0.5f, 0.8f, 1, 0.4f});
    return {figure, Item(Sphere(0.8f), head, glm::translate(glm::mat4(1), glm::vec3(0, 4.6f, 0))),
            Item(Quad(1.2f, 0.35f), glass, glm::translate(glm::mat4(1), glm::vec3(0, 4.7f, 0.9f)))};
}
}  // namespace

class RenderGolden : public RenderTest {
protected:
    std::vector<uint8_t> ShootScene(Fault f) { return Shoot(MakeCamera({2.5f, 2.7f, 6}, 202.6f), GoldenScene(f), 512, 512); }
};

TEST_F(RenderGolden, FigureMatchesReference) {
    const auto px = ShootScene(Fault::None);
    if (std::getenv("TAVIMO_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(kGolden).parent_path());
        ASSERT_TRUE(WriteRgbaPng(kGolden, px, 512, 512, true));
        GTEST_SKIP() << "reference rewritten: " << kGolden;
    }
    DecodedImage ref;
    ASSERT_TRUE(DecodeImage(ReadFile(kGolden), ref)) << "missing reference " << kGolden;
    ASSERT_EQ(ref.width, 512);
    ASSERT_EQ(ref.height, 512);
    const double diff = MeanDiff(FlipRows(px, 512, 512), ref.rgba);
    EXPECT_LE(diff, kTolerance) << "mean per-channel difference against " << kGolden;
}

// The tolerance must be tight enough that each of these faults fails the comparison.
TEST_F(RenderGolden, EachFaultLeavesTolerance) {
    DecodedImage ref;
    ASSERT_TRUE(DecodeImage(ReadFile(kGolden), ref));
    const std::pair<Fault, const char*> faults[] = {{Fault::NoOutline, "outline lost"},
                                                    {Fault::NoSkinning, "skinning lost"},
                                                    {Fault::FlatShader, "head shader replaced"},
                                                    {Fault::NoBlendShape, "blend shape lost"},
                                                    {Fault::NoTexture, "texture lost"}};
    for (auto [fault, what] : faults) {
        const double diff = MeanDiff(FlipRows(ShootScene(fault), 512, 512), ref.rgba);
        EXPECT_GT(diff, kTolerance) << what;
        RecordProperty(what, std::to_string(diff));
    }
}

}  // namespace rendertest
