// The developers' new-photo buttons on the sample content: each button reaches the composer with the right
// message, so the template is posed, the pictures and the colour land on the right layers, the edit answers
// confirm or roll back, and the share answers the host. The object hides itself and toggles.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/ResLoader.h"
#include "assets/ResourceManager.h"
#include "avatar/CharacterManager.h"
#include "media/MediaBoot.h"
#include "media/NewPhoto.h"
#include "media/NewPhotoControls.h"
#include "media/UTNewPhoto.h"
#include "platform/Resources.h"
#include "platform/SceneData.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Pack.h"
#include "tests/editor/EditorFixture.h"

using namespace editortest;
using platform::Engine;
using platform::GameObject;
namespace fs = std::filesystem;

namespace {

// Builds the chain the buttons act on: resource services, character manager, NewPhoto, its
// composer copy and the UTNewPhoto component. Tests press buttons by registered name, then read
// the composer's state or the calls recorded by the host.
class UTNewPhotoTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        MediaBoot::Register();
        platform::App::SetScreenSize(90, 160);
        // Static state left by an earlier test is cleared before the services are created;
        // TearDown clears it again for the next one.
        DownLoadOtherCharaterBundles::Forget();
        QFrame::ResourceManager::ResetForTests();
        auto* services = GameObject::Create("ResourceManager");
        services->AddComponent<QFrame::ResourceManager>();
        services->AddComponent<QFrame::ResLoader>();
        // The host's answer points the bundle folder at the sample content, which is where the
        // role test gets its packs from.
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (fs::path(TAVIMO_DATA_DIR) / "content" / "bundles").string();
        auto* manager = GameObject::Create("CharacterManager")->AddComponent<Tavimo::Characters::CharacterManager>();
        manager->maleTemplatePrefab = platform::Resources::LoadTemplate("Characters/MaleNormalCharacter");
        manager->femaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/FemaleNormalCharacter");
        photo = GameObject::Create("NewPhoto")->AddComponent<NewPhoto>();
        photo->newPhotoPrefab = platform::Resources::LoadTemplate("NewPhoto/NewPhotoComposer");
        // The composer copy exists once a template was chosen; the buttons feed that copy.
        photo->NativeSelectRoleFinish("{}");
        Engine::Step();
        composer = photo->newPhotoComponent.get();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // composer without checking it again.
        ASSERT_NE(composer, nullptr);
        buttons = GameObject::Create("UTNewPhoto")->AddComponent<UTNewPhoto>();
        buttons->newPhotoComponent = composer;
    }
    // The packs are unloaded last, after the base fixture and the resource manager that works with
    // them have been taken down.
    void TearDown() override {
        DownLoadOtherCharaterBundles::Forget();
        EditorTest::TearDown();
        QFrame::ResourceManager::ResetForTests();
        platform::AssetPack::UnloadAll(true);
    }
    // Presses a button the way scene data does: by its method name.
    void Press(const std::string& method) {
        // Going through the type registry also tests the registration: a method that exists in C++
        // but is not registered fails here. The asserts leave only this helper, so the calling
        // test carries on after a failed press.
        const platform::TypeInfo* type = platform::TypeRegistry::Find("UTNewPhoto");
        ASSERT_NE(type, nullptr);
        const platform::MethodInfo* m = type->FindMethod(method);
        ASSERT_NE(m, nullptr) << method;
        EXPECT_FALSE(m->takesArgument) << method;
        m->call(*buttons, "");
    }
    std::string WaitFor(const std::string& call, int frames = 240) {
        const size_t before = host.CallsOf(call).size();
        for (int i = 0; i < frames && host.CallsOf(call).size() == before; ++i) Engine::Step();
        const auto calls = host.CallsOf(call);
        return calls.size() > before ? calls.back().texts[0] : "<none>";
    }
    // Null covers both a missing sprite and a sprite without a texture, so tests can compare it
    // directly with "no picture".
    const platform::Texture2D* BackgroundPicture() const {
        return composer->backGround->sprite ? composer->backGround->sprite->texture.get() : nullptr;
    }
    NewPhoto* photo = nullptr;
    NewPhotoComponent* composer = nullptr;
    UTNewPhoto* buttons = nullptr;
};

TEST_F(UTNewPhotoTest, HidesItselfWhenCreatedAndTheActiveButtonToggles) {
    EXPECT_FALSE(buttons->gameObject()->activeSelf());
    Press("OnBtnActive");
    EXPECT_TRUE(buttons->gameObject()->activeSelf());
    Press("OnBtnActive");
    EXPECT_FALSE(buttons->gameObject()->activeSelf());
}

TEST_F(UTNewPhotoTest, PlacedBySceneDataItStartsHidden) {
    // The object is built from JSON by type name, and its state is read without a frame in
    // between: it must already be hidden when Instantiate returns.
    const auto made = platform::SceneData::Instantiate(platform::Json::parse(
        R"({"objects": [{"name": "TestButtons", "id": 1, "components": [{"type": "UTNewPhoto", "id": 2}]}]})"));
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0]->GetComponent<UTNewPhoto>(), nullptr);
    EXPECT_FALSE(made[0]->activeSelf());
}

// One role profile for three positions: the composer pads it and poses all three from the sample stage.
TEST_F(UTNewPhotoTest, SelectRolesPosesTheSampleTemplateWithThreeRoles) {
    Press("OnBtnSelectRoles");
    EXPECT_EQ(WaitFor("_unityLoadNewPhotoDone"), "1");
    EXPECT_EQ(composer->photoTemplate().roleCount, 3);
    ASSERT_TRUE(composer->photoTemplate().roles);
    EXPECT_EQ(composer->photoTemplate().roles->size(), 3u);
    EXPECT_EQ(composer->loadRoleCount(), 3);
    // The stage and one female pack per position must be loaded. The male pack checked afterwards
    // must not be, which shows that the padded roles follow the single profile.
    for (const char* pack : {"picnic_stage", "1_female_picnic_", "2_female_picnic_", "3_female_picnic_"})
        EXPECT_TRUE(QFrame::ResourceManager::instance()->HasAssetBundle(pack)) << pack;
    EXPECT_FALSE(QFrame::ResourceManager::instance()->HasAssetBundle("1_male_picnic_"));
    ASSERT_TRUE(composer->imgTemplate->sprite && composer->imgTemplate->sprite->texture);
}

// Background mode, the two sample pictures (720x1280 and 500x500), roll-back and confirm.
TEST_F(UTNewPhotoTest, PictureButtonsSetTheBackgroundAndTheAnswersKeepOrRollBack) {
    Press("OnBtnSelectHandle");
    EXPECT_EQ(composer->curHandType(), HandleType::BACKGROUND);
    EXPECT_TRUE(composer->bgControl()->bgCanMove);
    Press("OnBtnSetPhoto");
    ASSERT_NE(BackgroundPicture(), nullptr);
    EXPECT_EQ(BackgroundPicture()->width(), 720);
    EXPECT_EQ(BackgroundPicture()->height(), 1280);
    EXPECT_TRUE(composer->backGround->gameObject()->activeSelf());
    // Nothing was confirmed yet, so the state to return to is the empty background from before the
    // edit.
    Press("OnBtnCancleHandle");
    EXPECT_EQ(composer->curHandType(), HandleType::NONE);
    EXPECT_EQ(BackgroundPicture(), nullptr) << "cancel rolls back to no picture";

    Press("OnBtnSelectHandle");
    Press("OnBtnSetPhoto1");
    ASSERT_NE(BackgroundPicture(), nullptr);
    EXPECT_EQ(BackgroundPicture()->width(), 500);
    EXPECT_EQ(BackgroundPicture()->height(), 500);
    Press("OnBtnConfirmHandle");
    EXPECT_EQ(composer->curHandType(), HandleType::NONE);
    EXPECT_FALSE(composer->bgControl()->bgCanMove);
    // A second edit swaps in the 720-wide picture and cancels it. Getting 500 back shows that
    // confirming moved the roll-back point, while 720 would mean the cancel had no effect.
    Press("OnBtnSelectHandle");
    Press("OnBtnSetPhoto");
    Press("OnBtnCancleHandle");
    ASSERT_NE(BackgroundPicture(), nullptr);
    EXPECT_EQ(BackgroundPicture()->width(), 500) << "cancel goes back to the confirmed picture";
}

// The colour "" is the transparent background: the picture goes and the checker shows.
TEST_F(UTNewPhotoTest, ColourButtonMakesTheBackgroundTransparent) {
    Press("OnBtnSetPhoto");
    ASSERT_NE(BackgroundPicture(), nullptr);
    // A picture and an opaque red are set first, so the checks below cannot pass merely because
    // the composer started out transparent.
    composer->SelectAlphaBackgroundColor({1, 0, 0, 1}, false);
    Press("OnBtnSetColor");
    EXPECT_TRUE(composer->isAlphaBg);
    EXPECT_EQ(composer->alphaBackgound->sprite, composer->alphaSprite);
    EXPECT_EQ(BackgroundPicture(), nullptr);
    EXPECT_FALSE(composer->backGround->gameObject()->activeSelf());
}

// Sharing with no path writes no file: the host hears "".
TEST_F(UTNewPhotoTest, ShareAnswersTheHostWithNoPath) {
    Press("OnBtnShare");
    EXPECT_EQ(WaitFor("_unityNewPhotoSaveDone"), "");
}

TEST_F(UTNewPhotoTest, WithoutAComposerTheButtonsDoNothing) {
    // Only the buttons lose their reference. The fixture still holds the live composer, which is
    // how the test can show that it was left untouched.
    buttons->newPhotoComponent = nullptr;
    // OnBtnActive is left out because it toggles the button object itself, whose effect the first
    // test covers.
    for (const char* b : {"OnBtnSelectRoles", "OnBtnSelectHandle", "OnBtnSetPhoto", "OnBtnSetPhoto1", "OnBtnSetColor",
                          "OnBtnCancleHandle", "OnBtnConfirmHandle", "OnBtnShare"})
        Press(b);
    // A few frames pass before the checks, so work that a press had put off to a later frame would
    // show up too.
    for (int i = 0; i < 10; ++i) Engine::Step();
    EXPECT_EQ(composer->curHandType(), HandleType::NONE);
    EXPECT_EQ(BackgroundPicture(), nullptr);
    EXPECT_TRUE(host.CallsOf("_unityNewPhotoSaveDone").empty());
}

}  // namespace
