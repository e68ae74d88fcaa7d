// The AR anchor: the user's avatar made and assembled under it, `call` after the assembly, setEnable, and
// one anchor per scene.
#include <gtest/gtest.h>

#include "ar/ArCharacterLoad.h"
#include "avatar/InitAssembleCharacter.h"
#include "platform/Engine.h"
#include "tests/ar/ArSceneFixture.h"

using namespace arscene;
using platform::Engine;
using platform::GameObject;
using platform::Vector3;
using Tavimo::Characters::Character;
using Tavimo::Characters::InitAssembleCharacter;

TEST_F(ArSceneTest, AnchorMakesTheAvatarUnderItselfAndCallsBackAfterTheAssembly) {
    MakeSpawner();
    auto* anchorObject = GameObject::Create("Anchor");
    anchorObject->transform().SetPosition({2, 0, 3});
    anchorObject->transform().SetLocalScale({2, 2, 2});
    auto* anchor = anchorObject->AddComponent<ArCharacterLoad>();
    ASSERT_EQ(ArCharacterLoad::instance(), anchor);

    int calls = 0;
    int partsLeftAtCall = -1;
    Vector3 scaleAtCall{}, positionAtCall{9, 9, 9};
    anchor->createCharacter();
    ASSERT_TRUE(Character::user);
    Character* user = Character::user.get();
    EXPECT_EQ(user->transform()->parent(), &anchorObject->transform());
    auto* assembler = user->GetComponent<InitAssembleCharacter>();
    ASSERT_NE(assembler, nullptr);
    EXPECT_GT(assembler->mAssembleCount, 0) << "parts on their way, so the assembly takes its frames";
    // The controller sets the action after asking for the avatar; the avatar was hidden meanwhile.
    anchor->add([&] {
        ++calls;
        partsLeftAtCall = assembler->mAssembleCount;
        scaleAtCall = user->transform()->localScale();
        positionAtCall = user->transform()->localPosition();
    });
    user->transform()->SetLocalScale({0, 0, 0});
    user->transform()->SetLocalPosition({4, 5, 6});
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(Engine::StepUntil([&] { return calls > 0; }, 30));
    Engine::StepFrames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(partsLeftAtCall, 0) << "every part had landed";
    EXPECT_EQ(scaleAtCall, Vector3::one());
    EXPECT_EQ(positionAtCall, Vector3::zero());
    EXPECT_NEAR(user->transform()->position().x, 2, 1e-5) << "at the anchor's origin";
    EXPECT_NEAR(user->transform()->lossyScale().x, 2, 1e-5) << "scaled with the anchor";
    for (const char* line : {"Character 组装开始", "Character 组装开始 111", "Character 组装开始 222222", "Character 组装开始 33333", "组装完了"})
        EXPECT_GE(log.Count(platform::LogLevel::Warning, line), 1) << line;
}

// Without an action the assembly still ends with the avatar placed; without a spawner nothing is made.
TEST_F(ArSceneTest, AnchorWithoutActionOrSpawner) {
    auto* anchor = GameObject::Create("Anchor")->AddComponent<ArCharacterLoad>();
    anchor->createCharacter();
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "ArCharacterLoad: CharacterSpawner is missing!"), 1);
    EXPECT_FALSE(Character::user);

    MakeSpawner();
    anchor->createCharacter();
    ASSERT_TRUE(Character::user);
    Character::user->transform()->SetLocalPosition({1, 1, 1});
    ASSERT_TRUE(Engine::StepUntil([&] { return log.Count("组装完了") > 0; }, 30));
    EXPECT_EQ(Character::user->transform()->localPosition(), Vector3::zero());
}

// setEnable shows a hidden avatar; with no avatar it does nothing.
TEST_F(ArSceneTest, AnchorSetEnableShowsTheUserAvatar) {
    auto* anchor = GameObject::Create("Anchor")->AddComponent<ArCharacterLoad>();
    anchor->setEnable();  // no avatar: nothing to show
    MakeSpawner();
    anchor->createCharacter();
    ASSERT_TRUE(Character::user);
    Character::user->SetActive(false);
    ASSERT_FALSE(Character::user->gameObject()->activeSelf());
    platform::Engine::DeliverHostMessage("Anchor", "setEnable", "");
    EXPECT_TRUE(Character::user->gameObject()->activeSelf());
}

// A second anchor removes its own object; the first stays the instance and keeps its avatar.
TEST_F(ArSceneTest, ASecondAnchorRemovesItself) {
    auto* first = GameObject::Create("Anchor")->AddComponent<ArCharacterLoad>();
    platform::Ref<GameObject> secondObject = GameObject::Create("Anchor2");
    secondObject->AddComponent<ArCharacterLoad>();
    Engine::Step();
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(ArCharacterLoad::instance(), first);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, "Destroy instance since already one instance exists, type : ArCharacterLoad Anchor2"), 1);
    // Scene data names the type.
    auto* fromData = GameObject::Create("Anchor3")->AddComponent("ArCharacterLoad");
    ASSERT_NE(fromData, nullptr);
    EXPECT_NE(dynamic_cast<ArCharacterLoad*>(fromData), nullptr);
}
