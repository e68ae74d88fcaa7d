// Golden image of the pair rig: the user (female sample profile) on the left and a friend of the other sex
// (male sample profile) on the right, both assembled from the sample content, at 512x256.
//
// Regenerate the reference (only after a deliberate change of the look or of the sample content) with:
//   TAVIMO_UPDATE_GOLDEN=1 build/tests/tavimo_tests --gtest_filter='PairRigGolden*'
#include "render/RenderFixture.h"

#include <filesystem>
#include <fstream>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/ResourceManager.h"
#include "avatar/AssembleDoubleCharacter.h"
#include "avatar/AvatarBoot.h"
#include "avatar/CharacterProfile.h"
#include "frame/Help.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/assets/Pack.h"
#include "platform/assets/Renderers.h"
#include "platform/render/PngEncoder.h"
#include "tests/support/FakeHost.h"

namespace rendertest {

namespace {
constexpr double kTolerance = 0.35;  // mean per-channel difference, 0..255
namespace fs = std::filesystem;
}  // namespace

// Runs the avatar code on the sample content with a fake host: bundles are read from the content
// folder, while the profiles and saved data live in a temporary root. Settings, the profile, the
// resource manager and the loaded packs are static state that outlives a test, so they are reset
// around it.
class PairRigGolden : public RenderTest {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / "tavimo_pair_rig_golden";
        fs::remove_all(root);
        fs::create_directories(root / "user");
        fs::create_directories(root / "data");
        const fs::path content = fs::path(TAVIMO_DATA_DIR) / "content";
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string();
        host.answers["_getCurrentUserInfoFolder"] = (root / "user").string();
        RenderTest::SetUp();
        App::SetPersistentDataPath((root / "data").string());
        Settings::DeleteAll();
        // The lambda holds this fixture's pointer, so TearDown has to clear assetPath before the
        // fixture is gone.
        Tavimo::Resources::CharacterProfile::assetPath = [this] { return (root / "data").string() + "/"; };
        Tavimo::Resources::CharacterProfile::Reset();
        AvatarBoot::Register();
        QFrame::ResourceManager::ResetForTests();
        GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
        DownLoadOtherCharaterBundles::Forget();
        // Parses the sample profile and writes it out again through Help, so the copy need not
        // match the source byte for byte. The stream is a temporary and closes at the end of its
        // statement, which leaves the file complete for later readers.
        auto copyProfile = [&](const char* sex, const fs::path& to) {
            const auto profile = Help::JsonToDictionaryWithPath((content / "profiles" / (std::string(sex) + ".json")).string());
            std::ofstream(to) << Help::ProfileToJson(profile);
        };
        copyProfile("female", root / "user" / Help::CharacterJsonName);
        copyProfile("male", root / "user" / "friend.json");
    }
    void TearDown() override {
        DownLoadOtherCharaterBundles::Forget();
        Settings::DeleteAll();
        RenderTest::TearDown();
        QFrame::ResourceManager::ResetForTests();
        AssetPack::UnloadAll(true);
        Tavimo::Resources::CharacterProfile::Reset();
        Tavimo::Resources::CharacterProfile::assetPath = nullptr;
        fs::remove_all(root);
    }
    fs::path root;
    testhost::FakeHost host;
};

TEST_F(PairRigGolden, TheUserAndAFriendOfTheOtherSexStandSideBySideDressed) {
    auto tpl = Resources::Load<GameObject>("Characters/AssembleDoubleCharacter");
    ASSERT_TRUE(tpl);
    GameObject* rigObject = Instantiate(tpl.get());
    auto* rig = rigObject->GetComponent<Tavimo::Characters::AssembleDoubleCharacter>();
    ASSERT_TRUE(rig);
    Engine::Step();
    // The callback may come in a later engine step, so the test steps until the count rises and
    // fails if the limit runs out first.
    int calls = 0;
    rig->initOtherCharacter((root / "user" / "friend.json").string(), [&] { ++calls; });
    ASSERT_TRUE(Engine::StepUntil([&] { return calls > 0; }, 30));
    Engine::StepFrames(3);

    Camera* cam = MakeCamera({0, 0.6f, 3.2f});
    cam->fieldOfView = 30;
    // The draw list is empty, so the avatars in the picture come from the scene itself. The flip
    // puts the top row first, as in the decoded reference; the update branch flips back because it
    // writes with bottomUp set.
    auto shoot = [&] { return FlipRows(Shoot(cam, {}, 512, 256), 512, 256); };
    const auto px = shoot();
    ASSERT_EQ(px.size(), 512u * 256 * 4);
    // Each half holds an avatar.
    int left = 0, right = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) (x < 256 ? left : right) += px[(static_cast<size_t>(y) * 512 + x) * 4 + 3] == 255;
    // 256 * 256 / 20 is 3276, so more than about 5% of each half's 65536 pixels must be fully
    // opaque.
    EXPECT_GT(left, 256 * 256 / 20);
    EXPECT_GT(right, 256 * 256 / 20);
    const std::string file = TAVIMO_SOURCE_DIR "/tests/render/golden/pair_rig_512x256.png";
    if (std::getenv("TAVIMO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WriteRgbaPng(file, FlipRows(px, 512, 256), 512, 256, true));
        return;
    }
    DecodedImage ref;
    ASSERT_TRUE(DecodeImage(ReadFile(file), ref)) << "missing reference " << file;
    EXPECT_LE(MeanDiff(px, ref.rgba), kTolerance);
    // Sensitivity: the friend without its suit's top leaves the tolerance.
    for (auto* r : rig->otherObj->GetComponentsInChildren<SkinnedMeshRenderer>())
        if (r->gameObject()->name() == "Top") r->SetEnabled(false);
    // Camera and pose are as in the first shot, with no engine step in between, so the added
    // difference comes from the hidden Top.
    EXPECT_GT(MeanDiff(shoot(), ref.rgba), kTolerance);
}

}  // namespace rendertest
