// Golden images of the sample avatar of each sex (the built-in photo templates with their default parts),
// drawn through the scene's skinned mesh renderers, at 512x512.
//
// Regenerate the references (only after a deliberate change of the look or of the sample content) with:
//   TAVIMO_UPDATE_GOLDEN=1 build/tests/tavimo_tests --gtest_filter='AvatarGolden*'
#include "render/RenderFixture.h"

#include "platform/Resources.h"
#include "platform/assets/Renderers.h"
#include "platform/render/PngEncoder.h"

namespace rendertest {

namespace {
constexpr double kTolerance = 0.35;  // mean per-channel difference, 0..255
}

class AvatarGolden : public RenderTest {
protected:
    std::vector<uint8_t> ShootAvatar(const std::string& templateName, const std::string& hide = "") {
        auto tpl = Resources::Load<GameObject>("Characters/" + templateName);
        EXPECT_NE(tpl, nullptr) << templateName;
        if (!tpl) return {};
        GameObject* avatar = Instantiate(tpl.get());
        for (auto* r : avatar->GetComponentsInChildren<SkinnedMeshRenderer>())
            if (!hide.empty() && r->gameObject()->name() == hide) r->SetEnabled(false);
        // The avatar stands about 1.1 m tall at the origin, facing +z.
        Camera* cam = MakeCamera({0, 0.6f, 2.6f});
        cam->fieldOfView = 30;
        auto px = Shoot(cam, {}, 512, 512);
        DestroyImmediate(avatar);
        DestroyImmediate(cam->gameObject());
        return px;
    }
};

TEST_F(AvatarGolden, EachSexMatchesReference) {
    for (const char* name : {"FemalePhotoCharacter", "MalePhotoCharacter"}) {
        const std::string file = std::string(TAVIMO_SOURCE_DIR "/tests/render/golden/") + name + "_512.png";
        const auto px = ShootAvatar(name);
        ASSERT_EQ(px.size(), 512u * 512 * 4);
        int covered = 0;
        for (size_t i = 3; i < px.size(); i += 4) covered += px[i] == 255;
        EXPECT_GT(covered, 512 * 512 / 20) << name << ": the avatar fills a good part of the frame";
        if (std::getenv("TAVIMO_UPDATE_GOLDEN")) {
            ASSERT_TRUE(WriteRgbaPng(file, px, 512, 512, true));
            continue;
        }
        DecodedImage ref;
        ASSERT_TRUE(DecodeImage(ReadFile(file), ref)) << "missing reference " << file;
        EXPECT_LE(MeanDiff(FlipRows(px, 512, 512), ref.rgba), kTolerance) << name;
        // Sensitivity: losing one part (the top) leaves the tolerance.
        EXPECT_GT(MeanDiff(FlipRows(ShootAvatar(name, "Top"), 512, 512), ref.rgba), kTolerance) << name;
    }
}

}  // namespace rendertest
