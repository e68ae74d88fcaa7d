// The eye updaters: the eye-shape model swap (clip kept in step, make-up carried over, skin colour), the
// make-up variant per eye shape, the eyelash mesh choice, and the editor's re-application of the eyelash.
#include <gtest/gtest.h>

#include <fstream>

#include "avatar/CharacterProfile.h"
#include "platform/SceneManager.h"
#include "tests/avatar/AvatarFixture.h"

using namespace avatartest;
using platform::Engine;

namespace {

// Runs the eye updaters on a started avatar through the fixture's Assemble and judges the result
// mostly by the materials on the renderers, with the updaters' own fields as a second witness. An
// eye shape goes on first, because its index picks the make-up texture and its model carries the
// lash mesh; make-up and eyelash follow. Packs are written to the bundle folder before they are
// asked for, and a name with no pack serves as the failing load. The log is shared within a test,
// so loops that look for the same line clear it between passes.
class EyeTest : public AvatarTest {
protected:
    Avatar Started(bool female) {
        Avatar a = MakeAvatar(female);
        // Two frames are the whole start-up: the first runs the updater lookup, the second the
        // assembly task. An update sent before the first would find no updater.
        Engine::StepFrames(2);
        return a;
    }
    // The eye mesh now shown (the renderer with an eye shader), or null.
    static SkinnedMeshRenderer* ShownEye(const Avatar& a) {
        SkinnedMeshRenderer* found = nullptr;
        // The search must pass over inactive objects. After a failed load the template's hidden
        // eyes still exist under this updater, and the tests expect null from here.
        for (auto* r : a.updaters.at("eyeshape")->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>()) {
            // A renderer may have no material, hence the null test before the shader name is read.
            // With several matches the last in hierarchy order wins.
            auto m = r->sharedMaterial();
            if (m && (m->shaderName() == "Tavemo/Eye" || m->shaderName() == "Tavimo/Eye")) found = r;
        }
        return found;
    }
};

TEST_F(EyeTest, EyeShapeSwapKeepsTheClipInStepCarriesTheMakeupAndTakesTheSkinColour) {
    Avatar a = Started(true);
    auto* shape = a.Up<EyeShapeUpdater>("eyeshape");
    // The template's own eyes blink at 0.4 s and carry a make-up texture.
    auto* ownAnim = a.R("OwnEye")->transform()->parent()->GetComponent<platform::Animation>();
    auto blink = std::make_shared<platform::AnimationClip>();
    blink->name = "Blink";
    blink->length = 1.0f;
    ownAnim->AddClip(blink, "Blink");
    ownAnim->clip = blink;
    ASSERT_TRUE(ownAnim->Play("Blink"));
    // A time other than zero is what makes the later check useful: a model whose clip began at 0
    // could not reach 0.39 s within the few frames that pass. The clip is 1 s long, so 0.4 s does
    // not wrap.
    ownAnim->GetState("Blink")->time = 0.4f;
    auto makeup = std::make_shared<platform::Texture2D>(1, 1);
    // Put straight on the material, not through the make-up updater, so the new model can have got
    // it only from the eyes it replaces.
    a.R("OwnEye")->sharedMaterial()->SetTexture("_EyeMakeup", makeup);

    EyeShapePack("eyes_round", "eyes_round", 2);
    ASSERT_TRUE(Assemble(a.character, AssetType::eyeshape, "eyes_round", "eyes_round", "female"));
    EXPECT_FALSE(shape->oldEyeShapeObj->activeSelf());  // hidden, not destroyed
    ASSERT_TRUE(shape->eyeShapeAsset);
    // The third argument of EyeShapePack comes back as the asset's index, here 2. The make-up
    // updater uses this number to choose its variant.
    EXPECT_EQ(shape->eyeShapeAsset->index, 2);
    GameObject* model = shape->lastGameObject.get();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->transform().parent(), shape->transform());
    EXPECT_EQ(model->transform().localPosition().x, 0.0f);
    EXPECT_EQ(model->transform().localScale().y, 1.0f);
    auto* anim = model->GetComponent<platform::Animation>();
    ASSERT_TRUE(anim && anim->clip);
    // The updater must hand out the new model's animation, not that of the hidden template eyes,
    // or whoever keeps the clips in step would drive the wrong one.
    EXPECT_EQ(shape->eyeShapeAnimation(), anim);
    // Stepping may have advanced it by the frames since; it started from 0.4 s, not 0.
    EXPECT_GE(anim->GetState(anim->clip->name)->time, 0.39f);
    SkinnedMeshRenderer* eye = ShownEye(a);
    ASSERT_TRUE(eye);
    // Rules out that the template's own eyes are still the ones found.
    EXPECT_TRUE(eye->transform()->IsChildOf(&model->transform()));
    auto m = eye->sharedMaterial();
    EXPECT_EQ(m->shaderName(), "Tavemo/Eye");
    EXPECT_FLOAT_EQ(m->GetFloat("_Outline"), 0.66f);
    // Compares the pointers, so it must be the same texture object and not a copy that looks
    // alike.
    EXPECT_EQ(m->GetTexture("_EyeMakeup"), makeup);
    // 243 / 255 = 0.9529412, the red of the default skin colour.
    EXPECT_NEAR(m->GetColor("_Color").r, 0.9529412f, 1e-5f);  // the default skin colour

    // The skin event repaints the eyes.
    a.character->SetSkinColor({0.3f, 0.2f, 0.1f, 1});
    // The eye is looked up again instead of reusing m, so the check also holds if the repaint
    // swaps the material.
    EXPECT_EQ(ShownEye(a)->sharedMaterial()->GetColor("_Color"), glm::vec4(0.3f, 0.2f, 0.1f, 1));

    // A second shape replaces the first copy (gone at the end of the frame).
    platform::Ref<GameObject> first = shape->lastGameObject;
    EyeShapePack("eyes_long", "eyes_long", 0);
    ASSERT_TRUE(Assemble(a.character, AssetType::eyeshape, "eyes_long", "eyes_long", "female"));
    // The Ref turns false once its object is destroyed. No frame is stepped here by hand, so the
    // frame that ends the first copy passes inside Assemble.
    EXPECT_FALSE(first);
    EXPECT_EQ(shape->eyeShapeAsset->index, 0);
    // This time the make-up had to come from the first loaded copy, no longer from the template's
    // eyes, so it survives a chain of swaps.
    EXPECT_EQ(ShownEye(a)->sharedMaterial()->GetTexture("_EyeMakeup"), makeup);
}

// Fixes the order inside the swap: the old model is taken away before the new one is known to
// load, so a failure leaves nothing to show and no way back to the previous shape.
TEST_F(EyeTest, AShapeThatFailsToLoadLeavesTheAvatarWithoutEyes) {
    // On the template's own eyes (the first load) and on a loaded shape: the shown model goes first.
    for (bool loadedBefore : {false, true}) {
        SCOPED_TRACE(loadedBefore ? "after a loaded shape" : "first load");
        Avatar a = Started(true);
        auto* shape = a.Up<EyeShapeUpdater>("eyeshape");
        if (loadedBefore) {
            EyeShapePack("eyes_ok", "eyes_ok", 1);
            ASSERT_TRUE(Assemble(a.character, AssetType::eyeshape, "eyes_ok", "eyes_ok", "female"));
            ASSERT_TRUE(shape->lastGameObject);
        }
        platform::Ref<GameObject> shown = shape->lastGameObject;
        // Without this, the null expected after the failed load would prove nothing.
        ASSERT_TRUE(ShownEye(a));
        // No pack of this name is written. Assemble still returns true, so its result says nothing
        // about whether the item loaded; the log and the fields do.
        ASSERT_TRUE(Assemble(a.character, AssetType::eyeshape, "eyes_gone", "eyes_gone", "female"));
        EXPECT_TRUE(log.Contains("No game object on asset " + Bundle() + "eyes_gone"));
        EXPECT_FALSE(shape->eyeShapeAsset);
        EXPECT_FALSE(shape->lastGameObject);
        EXPECT_FALSE(shape->oldEyeShapeObj->activeSelf());  // the template's eyes stay hidden, not destroyed
        EXPECT_TRUE(shape->oldEyeShapeObj);
        if (loadedBefore) {
            EXPECT_FALSE(shown);  // the previous copy is gone
        }
        EXPECT_EQ(ShownEye(a), nullptr);
        // Both passes wait for the same log line, and the second would otherwise be satisfied by
        // the first one's.
        log.Clear();
        platform::DestroyImmediate(a.character->gameObject());
    }
}

TEST_F(EyeTest, MakeupPicksTheVariantOfTheCurrentEyeShape) {
    Avatar a = Started(true);
    EyeShapePack("shape2", "shape2", 2);
    MakeupPack("mk3", "mk3", 3);
    MakeupPack("mk2", "mk2", 2);
    // The shape has to be on before the make-up, since the variant is chosen by the index of the
    // shape worn at that moment.
    ASSERT_TRUE(Assemble(a.character, AssetType::eyeshape, "shape2", "shape2", "female"));
    ASSERT_TRUE(Assemble(a.character, AssetType::eyemakeup, "mk3", "mk3", "female"));
    auto tex = ShownEye(a)->sharedMaterial()->GetTexture("_EyeMakeup");
    ASSERT_TRUE(tex);
    // Variant 2 of the three is painted red 102, as variant 1 is red 101 in the test with the
    // repeated item. Any other value means the wrong index was used.
    EXPECT_EQ(tex->GetPixel(0, 0).r, 102);
    // Too few variants for eye shape 2: logged, the shown make-up stays (and stays loaded).
    ASSERT_TRUE(Assemble(a.character, AssetType::eyemakeup, "mk2", "mk2", "female"));
    // This pack has two textures, at indexes 0 and 1, so index 2 is past its end. The updater must
    // refuse it and not fall back to another variant.
    EXPECT_TRUE(log.Contains("no make-up texture for eye shape 2"));
    EXPECT_EQ(ShownEye(a)->sharedMaterial()->GetTexture("_EyeMakeup"), tex);
    // Make-up has no colour of its own: the call returns false and logs, and the caller must not
    // take it for done.
    EXPECT_FALSE(a.Up<EyeMakeupUpdater>("eyemakeup")->UpdateColor({1, 0, 0, 1}));
    EXPECT_TRUE(log.Contains("EyeMakeupUpdater should not update color!"));
}

TEST_F(EyeTest, AFailedMakeupLoadKeepsTheShownMakeupLoaded) {
    Avatar a = Started(true);
    EyeShapePack("shape1", "shape1", 1);
    MakeupPack("mkA", "mkA", 2);
    MakeupPack("mkB", "mkB", 2);
    ASSERT_TRUE(Assemble(a.character, AssetType::eyeshape, "shape1", "shape1", "female"));
    ASSERT_TRUE(Assemble(a.character, AssetType::eyemakeup, "mkA", "mkA", "female"));
    auto shown = ShownEye(a)->sharedMaterial()->GetTexture("_EyeMakeup");
    ASSERT_TRUE(shown);
    // The name has no pack. If the updater let go of the old item before the new one was in, the
    // shown texture would be released here although it is still on the eyes.
    ASSERT_TRUE(Assemble(a.character, AssetType::eyemakeup, "nothere", "nothere", "female"));
    ASSERT_TRUE(Assemble(a.character, AssetType::eyemakeup, "mkA", "mkA", "female"));  // the same item again
    // The test holds a shared pointer, so the texture object itself cannot vanish. Whether its
    // content was released shows only in alive().
    EXPECT_TRUE(shown->alive());
    EXPECT_EQ(ShownEye(a)->sharedMaterial()->GetTexture("_EyeMakeup"), shown);
    ASSERT_TRUE(Assemble(a.character, AssetType::eyemakeup, "mkB", "mkB", "female"));
    // With mkB on the eyes nothing shows mkA any more, so a successful change is the moment it is
    // released.
    EXPECT_FALSE(shown->alive());
}

// A, then B, then A again: B releases A's textures, and A's second time must show A, loaded again, not the
// released textures of A's first load.
TEST_F(EyeTest, TheFirstItemChosenAgainAfterAnotherShowsAgain) {
    struct Case {
        // Serves as trace label and as prefix of the pack names, such as makeupA and makeupB.
        const char* name;
        AssetType type;
        bool makeupPack;  // else a texture pack
        // The texture the item puts on the avatar.
        std::shared_ptr<platform::Texture2D> (*shown)(const Avatar&);
    };
    const Case cases[] = {
        {"makeup", AssetType::eyemakeup, true,
         [](const Avatar& a) { return ShownEye(a) ? ShownEye(a)->sharedMaterial()->GetTexture("_EyeMakeup") : nullptr; }},
        {"mouth", AssetType::mouth, false,
         [](const Avatar& a) { return a.R("Head")->sharedMaterial()->GetTexture("_Mouth"); }},
        {"lash", AssetType::eyelash, false,
         [](const Avatar& a) {
             std::shared_ptr<platform::Texture2D> tex;
             // The lash mesh belongs to the eye model, so it is searched below the eye-shape
             // updater and recognised by its shader.
             for (auto* r : a.updaters.at("eyeshape")->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>())
                 if (r->sharedMaterial() && r->sharedMaterial()->shaderName() == "Unlit/Transparent")
                     tex = r->sharedMaterial()->mainTexture();
             return tex;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Avatar a = Started(true);
        // All three cases wear shape 1, which makes variant 1 the make-up shown and gives the
        // eyelash a loaded model to go on.
        EyeShapePack("shapeABA", "shapeABA", 1);
        ASSERT_TRUE(Assemble(a.character, AssetType::eyeshape, "shapeABA", "shapeABA", "female"));
        const std::string A = std::string(c.name) + "A", B = std::string(c.name) + "B";
        if (c.makeupPack) {
            MakeupPack(A, A, 2);  // variant 1 (this eye shape's) has red 101
            MakeupPack(B, B, 2);
        } else {
            // Red 101 matches variant 1 of a make-up pack, so one pixel check serves all three
            // cases.
            TexturePack(A, A, 101, 0, 0);
            TexturePack(B, B, 50, 0, 0);
        }
        ASSERT_TRUE(Assemble(a.character, c.type, A, A, "female"));
        auto first = c.shown(a);
        ASSERT_TRUE(first);
        // Copied now, because B's arrival releases this texture. Names tell A from B where a pixel
        // cannot: MakeupPack takes no colour, so both make-up packs are painted alike.
        const std::string firstName = first->name;
        EXPECT_EQ(first->GetPixel(0, 0).r, 101);
        ASSERT_TRUE(Assemble(a.character, c.type, B, B, "female"));
        ASSERT_TRUE(c.shown(a));
        EXPECT_NE(c.shown(a)->name, firstName);
        EXPECT_FALSE(first->alive()) << "B releases what only A used";
        ASSERT_TRUE(Assemble(a.character, c.type, A, A, "female"));
        auto again = c.shown(a);
        ASSERT_TRUE(again);
        // Guards against a cache that still hands out A's first textures after B released them:
        // the pointer would be valid and the name right, but the content gone.
        EXPECT_TRUE(again->alive()) << "A shows released textures";
        EXPECT_EQ(again->name, firstName);
        EXPECT_EQ(again->GetPixel(0, 0).r, 101);
        platform::DestroyImmediate(a.character->gameObject());
    }
}

// A manifest load task that completes with a make-up record applies its variant for the eye shape; one with
// anything else is refused with its error line.
TEST_F(EyeTest, ACompletedMakeupLoadTaskAppliesItsMakeup) {
    Avatar a = Started(true);
    EyeShapePack("shapeT", "shapeT", 1);
    ASSERT_TRUE(Assemble(a.character, AssetType::eyeshape, "shapeT", "shapeT", "female"));
    auto* mk = a.Up<EyeMakeupUpdater>("eyemakeup");
    auto v0 = std::make_shared<platform::Texture2D>(1, 1), v1 = std::make_shared<platform::Texture2D>(1, 1);

    auto wrong = std::make_shared<ManifestLoadTask>();
    wrong->meta.ID = "assets/female/eyemakeup/wrong";
    // The task counts as successful and carries an asset, only of the wrong kind. The refusal must
    // therefore come from the type check.
    wrong->success = true;
    wrong->asset = v0;
    // Puts the updater in the state of a running load, which the completed task has to end;
    // updating() is checked for that after the good record.
    mk->SetUpdating(true);
    mk->OnLoadComplete(wrong, true);
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Asset is not EyeMakeupAsset"), 1);
    EXPECT_FALSE(mk->eyeMakeupAsset);

    auto task = std::make_shared<ManifestLoadTask>();
    task->meta.ID = "assets/female/eyemakeup/m1";
    task->success = true;
    auto eyeMakeup = std::make_shared<Tavimo::Resources::EyeMakeupAsset>();
    // The worn shape has index 1, so v1 is expected. Taking the first texture would give v0.
    eyeMakeup->textures = {v0, v1};
    task->asset = eyeMakeup;
    mk->OnLoadComplete(task, true);
    // The log is not cleared in between, so a count still at 1 means the good record raised no
    // error.
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Asset is not EyeMakeupAsset"), 1);
    EXPECT_EQ(mk->eyeMakeupAsset, eyeMakeup);
    EXPECT_FALSE(mk->updating());
    ASSERT_TRUE(ShownEye(a));
    EXPECT_EQ(ShownEye(a)->sharedMaterial()->GetTexture("_EyeMakeup"), v1);
}

TEST_F(EyeTest, EyelashGoesOnTheLashMeshButNeverOnAMeshUpdatersObject) {
    Avatar a = Started(true);
    // A transparent garment with its own mesh updater comes first in hierarchy order.
    GameObject* veil = GameObject::Create("Veil", a.updaters.at("eyeshape")->transform());
    veil->transform().SetAsLastSibling();
    // First place in the hierarchy means that a search stopping at the first transparent mesh
    // would pick the veil and never reach the lash.
    veil->transform().SetSiblingIndex(0);
    auto* veilR = veil->AddComponent<SkinnedMeshRenderer>();
    // Same shader as the lash mesh, so the shader cannot tell them apart. The MeshUpdater on the
    // veil's object is what must exclude it.
    veilR->SetSharedMaterial(Mat("Veil", "Unlit/Transparent"));
    veil->AddComponent<MeshUpdater>();
    TexturePack("lash1", "lash1", 1, 1, 1);
    ASSERT_TRUE(Assemble(a.character, AssetType::eyelash, "lash1", "lash1", "female", {0.1f, 0.1f, 0.1f, 1}));
    auto lash = a.R("OwnLash")->sharedMaterial();
    ASSERT_TRUE(lash->mainTexture());
    EXPECT_EQ(lash->mainTexture()->GetPixel(0, 0).r, 1);
    EXPECT_EQ(lash->GetColor("_Color"), glm::vec4(0.1f, 0.1f, 0.1f, 1));
    EXPECT_FALSE(veilR->sharedMaterial()->mainTexture());
    // A failed load keeps the eyelash texture alive; so does the same item again; the next item releases it.
    auto shown = lash->mainTexture();
    ASSERT_TRUE(Assemble(a.character, AssetType::eyelash, "nolash", "nolash", "female"));
    EXPECT_TRUE(shown->alive());
    EXPECT_TRUE(log.Contains("EyelashUpdater::UpdateTexture load error"));
    ASSERT_TRUE(Assemble(a.character, AssetType::eyelash, "lash1", "lash1", "female"));
    EXPECT_TRUE(shown->alive());
    EXPECT_EQ(a.R("OwnLash")->sharedMaterial()->mainTexture(), shown);
    TexturePack("lash2", "lash2", 2, 2, 2);
    ASSERT_TRUE(Assemble(a.character, AssetType::eyelash, "lash2", "lash2", "female"));
    EXPECT_FALSE(shown->alive());
    EXPECT_EQ(a.R("OwnLash")->sharedMaterial()->mainTexture()->GetPixel(0, 0).r, 2);
}

TEST_F(EyeTest, TheEditorReappliesTheStoredEyelashAfterAnEyeShapeChange) {
    // The editor scene, registered from a file with no objects.
    const std::string sceneFile = (root / "data" / "setup.json").string();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a scene is registered from it.
    std::ofstream(sceneFile) << R"({"objects":[]})";
    platform::SceneManager::RegisterScene("Character Setup", sceneFile);
    // Both names lead to the same file, so the scene's name is the only difference between editor
    // and home.
    platform::SceneManager::RegisterScene("My Home", sceneFile);
    const std::string value = "http://cdn/ios/lash9,http://cdn/android/lash9,lash9";
    // The stored value holds three fields split by commas. The pack is written under the save name
    // derived from it, where the re-application will look.
    const std::string save = Help::GetSaveBundleName(value);
    ASSERT_FALSE(save.empty());
    TexturePack(save, "lash9", 77, 0, 0);
    EyeShapePack("shapeE", "shapeE", 0);

    struct Case {
        bool editor;
        Tavimo::Resources::Sex profileSex;
        bool stored;
        bool reapplied;
    };
    // The first row meets all three conditions. Each further row breaks exactly one: the scene,
    // the profile's sex, the stored key.
    const Case cases[] = {
        {true, Tavimo::Resources::Sex::female, true, true},
        {false, Tavimo::Resources::Sex::female, true, false},
        {true, Tavimo::Resources::Sex::male, true, false},
        {true, Tavimo::Resources::Sex::female, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.editor ? "editor" : "home") + (k.profileSex == Tavimo::Resources::Sex::male ? " male" : " female") + (k.stored ? " stored" : ""));
        ASSERT_TRUE(platform::SceneManager::LoadScene(k.editor ? "Character Setup" : "My Home"));
        // Settings outlive a pass, so the row without a stored eyelash has to delete the key that
        // earlier rows set.
        if (k.stored) platform::Settings::SetString("femaleeyelash", value);
        else platform::Settings::DeleteKey("femaleeyelash");
        // The avatar is female in all rows. With a male profile its stored female eyelash must not
        // be applied.
        Tavimo::Resources::CharacterProfile::instance().sex = k.profileSex;
        if (!QFrame::ResourceManager::instance()) GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
        Avatar a = Started(true);
        Character::user = a.character;
        ASSERT_TRUE(Assemble(a.character, AssetType::eyeshape, "shapeE", "shapeE", "female"));
        Engine::StepFrames(2);
        SkinnedMeshRenderer* lash = nullptr;
        for (auto* r : a.updaters.at("eyeshape")->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>())
            if (r->sharedMaterial() && r->sharedMaterial()->shaderName() == "Unlit/Transparent") lash = r;
        ASSERT_TRUE(lash);
        auto tex = lash->sharedMaterial()->mainTexture();
        // A lash without texture counts as not re-applied. Red 77 is found in the stored pack
        // alone, so the pixel identifies it.
        EXPECT_EQ(tex && tex->GetPixel(0, 0).r == 77, k.reapplied);
        platform::DestroyImmediate(a.character->gameObject());
        Character::user.reset();
    }
}

}  // namespace
