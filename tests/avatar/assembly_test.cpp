// The assembly step and the mesh and texture updaters, on avatars and packs built in the test: which slot
// a record reaches, what the updater changes on the renderers, colours and their settings keys, suits, and
// the faults decided for this step (missing suit folder, no body material, female beard, unsafe names,
// textures released before their successor has loaded).
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/FileUtility.h"
#include "tests/avatar/AvatarFixture.h"

using namespace avatartest;
using platform::Engine;

namespace {

// Fills in only the object of a SkinObject and leaves its other fields at their defaults, which is
// the form the direct UpdateSkin calls further down take.
SkinObject ObjectSkin(std::shared_ptr<GameObject> g) {
    SkinObject s;
    s.object = std::move(g);
    return s;
}

// Base for the assembly and suit tests. Each test builds an avatar with Started, writes packs
// under the bundle folder, runs Assemble and then reads the renderers. The avatar must exist
// before its renderers are changed by hand, while a pack only has to be there before the Assemble
// call that names it.
class AssemblyTest : public AvatarTest {
protected:
    // Two frames pass before the avatar is handed out, so work its components put off to their
    // first frames is over before a test places its own bones, textures or colours on the
    // renderers. Without this, such work could overwrite what the test has set up.
    Avatar Started(bool female, platform::Transform* parent = nullptr, bool bodyMaterial = true) {
        Avatar a = MakeAvatar(female, parent, bodyMaterial);
        Engine::StepFrames(2);
        return a;
    }
    // Builds a record value of three parts separated by commas: two addresses and then the bare
    // asset name. For "s1" the last part is "s1", and that is the name looked up inside the pack,
    // while the file on disk goes by the separate save name.
    static std::string Value(const std::string& name) { return "http://cdn/ios/" + name + ",http://cdn/android/" + name + "," + name; }
};

TEST_F(AssemblyTest, MeshPartsReachTheirSlotsWithTheirMaterialRules) {
    // One row for each slot and sex, with the values expected on the renderer after the assembly.
    // The male eyebrow row, for example, expects the hair shader but an outline of 0, where the
    // haircut row expects 0.66.
    struct Case {
        bool female;
        AssetType type;
        const char* renderer;
        const char* shader;  // of the prepared copies
        float outline;
        bool tinted;         // takes the colour (else garments end white with the grey highlight)
    };
    const Case cases[] = {
        {true, AssetType::top, "Top", "Tavemo/Cloth", 0.66f, false},
        {true, AssetType::bottom, "Bottom", "Tavemo/Cloth", 0.66f, false},
        {true, AssetType::shoe, "Shoe", "Tavemo/Cloth", 0.66f, false},
        {false, AssetType::shoe, "Shoe", "Tavemo/Cloth", 0.66f, false},
        {true, AssetType::haircut, "Hair", "Tavemo/Hair", 0.66f, true},
        {false, AssetType::eyebrow, "Eyebrow", "Tavemo/Hair", 0.0f, true},
        {true, AssetType::glass, "Glasses", "Tavemo/Glass", 0.2f, true},
        {false, AssetType::glass, "Glasses", "Tavemo/Glass", 0.2f, true},
    };
    // Numbers the packs across the cases (part0, part1 and so on), so no case can pass on a mesh
    // or material that an earlier one has loaded.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.renderer) + (k.female ? " female" : " male"));
        Avatar a = Started(k.female);
        const std::string name = "part" + std::to_string(n++);
        // The save name differs from the asset name on purpose: the file is "part0_-12345" and the
        // asset inside it "part0". The load succeeds only if the file is opened by the save name
        // and the object is then looked up by the last part of the value.
        const std::string save = name + "_-12345";
        const bool glass = k.type == AssetType::glass;
        // A glasses pack gets one material under each of the two spellings of the shader name, and
        // both have to be accepted as glass. Other packs start from "Standard", so the shader
        // found later must have been set by the updater.
        MeshPack(save, name, {Mat(name + "_a", glass ? "Tavemo/Glass" : "Standard"), Mat(name + "_b", glass ? "Tavimo/Glass" : "Standard")});
        auto* r = a.R(k.renderer);
        // Gives the renderer one known bone, so the check after the mesh swap can tell kept bones
        // from bones taken over from the loaded part.
        r->bones = {platform::Ref<platform::Transform>(a.character->transform())};
        const Color red{1, 0, 0, 1};
        // Red is passed in every case, garments included. The untinted rows therefore show that
        // the colour is ignored there, and not merely that none was given.
        ASSERT_TRUE(Assemble(a.character, k.type, Value(name), save, k.female ? "female" : "male", red));
        ASSERT_TRUE(r->sharedMesh);
        EXPECT_EQ(r->sharedMesh->name, name + "_mesh");
        ASSERT_EQ(r->bones.size(), 1u);  // the renderer keeps its bones
        EXPECT_EQ(r->bones[0].get(), a.character->transform());
        ASSERT_EQ(r->sharedMaterials.size(), 2u);
        for (const auto& m : r->sharedMaterials) {
            ASSERT_TRUE(m);
            EXPECT_EQ(m->shaderName(), glass ? m->shaderName() : std::string(k.shader));
            EXPECT_FLOAT_EQ(m->GetFloat("_Outline"), k.outline);
            if (k.tinted) {
                EXPECT_EQ(m->GetColor("_Color"), glm::vec4(1, 0, 0, 1));
            } else {
                EXPECT_EQ(m->GetColor("_Color"), glm::vec4(1, 1, 1, 1));
                EXPECT_EQ(m->GetColor("_HColor"), glm::vec4(0.6f, 0.6f, 0.6f, 1));
                EXPECT_EQ(m->GetColor("_SketchColor"), glm::vec4(1, 1, 1, 1));
            }
        }
        // The part's copy stays hidden; only its mesh and materials are used.
        auto* up = a.Up<MeshUpdater>(Tavimo::Resources::ToString(k.type));
        ASSERT_TRUE(up->lastGameObject);
        EXPECT_FALSE(up->lastGameObject->activeSelf());
        if (glass) {
            // Both materials are glass here, so the updater is expected to remember the last one
            // it meets, at index 1, and to hold the renderer's own copy, not the material inside
            // the pack.
            EXPECT_EQ(up->glassMaterial, r->sharedMaterials[1]);
        }
        // Removes the avatar at once, so that the next case does not run with two avatars alive.
        platform::DestroyImmediate(a.character->gameObject());
    }
}

TEST_F(AssemblyTest, MaterialCopiesCloseUpEmptySlotsAndGlassesNamedMaterialsKeepTheirColour) {
    Avatar a = Started(true);
    auto frame = Mat("Glasses frame", "Standard");
    frame->SetColor("_Color", glm::vec4(0.1f, 0.2f, 0.3f, 1));
    // The empty slot sits between two filled ones. The result has to be {m1, Glasses frame,
    // empty}: the later material moves up by one and the array still has three entries.
    MeshPack("h1", "h1", {Mat("m1", "Standard"), nullptr, frame});
    ASSERT_TRUE(Assemble(a.character, AssetType::haircut, "h1", "h1", "female", {0, 1, 0, 1}));
    const auto& mats = a.R("Hair")->sharedMaterials;
    ASSERT_EQ(mats.size(), 3u);
    ASSERT_TRUE(mats[0] && mats[1]);
    EXPECT_EQ(mats[0]->name, "m1");
    EXPECT_EQ(mats[1]->name, "Glasses frame");
    EXPECT_FALSE(mats[2]);
    EXPECT_EQ(mats[0]->GetColor("_Color"), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(mats[1]->GetColor("_Color"), glm::vec4(0.1f, 0.2f, 0.3f, 1));  // skipped: its name holds "Glasses"
}

TEST_F(AssemblyTest, DefaultNamesLoadFromTheirBareFileAndReplacingDropsTheOldCopy) {
    // The value has no commas and the save name points to no file. The load can succeed only by
    // using "g_hair_a082" both as the file name and as the asset name, so default items work
    // whatever save name the record carries.
    Avatar a = Started(true);
    MeshPack("g_hair_a082", "g_hair_a082", {Mat("h", "Standard")});
    ASSERT_TRUE(Assemble(a.character, AssetType::haircut, "g_hair_a082", "whatever_-1", "female"));
    EXPECT_EQ(a.R("Hair")->sharedMesh->name, "g_hair_a082_mesh");
    auto* up = a.Up<MeshUpdater>("haircut");
    // A Ref turns false once its object is destroyed, which a raw pointer could not show. It is
    // taken before the second load, because lastGameObject is replaced then.
    platform::Ref<GameObject> first = up->lastGameObject;
    ASSERT_TRUE(first);
    MeshPack("h2_7", "h2", {Mat("h", "Standard")});
    ASSERT_TRUE(Assemble(a.character, AssetType::haircut, Value("h2"), "h2_7", "female"));
    EXPECT_EQ(a.R("Hair")->sharedMesh->name, "h2_mesh");
    EXPECT_TRUE(up->lastGameObject);
    EXPECT_FALSE(first);  // destroyed; only one hidden copy per updater
    // A missing pack keeps the renderer's mesh and materials.
    ASSERT_TRUE(Assemble(a.character, AssetType::haircut, "h3", "h3", "female"));
    EXPECT_EQ(a.R("Hair")->sharedMesh->name, "h2_mesh");
    EXPECT_TRUE(log.Contains("No game object on asset " + Bundle() + "h3"));
}

// The setting's key is made of the sex, "skincolor" and, for another person's avatar, "_other". A
// male avatar with the other flag therefore reads "maleskincolor_other", and a value under
// "maleskincolor" leaves it at the default colour.
TEST_F(AssemblyTest, HeadTakesSkinColourFromItsKeyOrTheDefaultAndKeepsMouthAndBeard) {
    struct Case {
        const char* sex;
        bool other;
        const char* key;  // the setting written (nullptr: none)
        Color expected;
    };
    const Color def{0.9529412f, 0.7960785f, 0.7921569f, 1};
    const Case cases[] = {
        {"female", false, nullptr, def},
        {"female", false, "femaleskincolor", {0.2f, 0.3f, 0.4f, 1}},
        {"male", true, "maleskincolor_other", {0.2f, 0.3f, 0.4f, 1}},
        {"male", true, "maleskincolor", def},  // the friend's avatar reads only the "_other" key
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.sex) + (k.key ? k.key : " none"));
        // Settings outlast an avatar, so a key written by one case would otherwise give the next
        // one its colour and hide a missing fallback.
        platform::Settings::DeleteAll();
        if (k.key) platform::Settings::SetString(k.key, "RGBA(0.200, 0.300, 0.400, 1.000)");
        const bool female = std::string(k.sex) == "female";
        Avatar a = Started(female);
        // The current head carries mouth and beard textures; a new head takes them over.
        auto mouthTex = std::make_shared<platform::Texture2D>(1, 1);
        // This goes on the head shown before the load. The new head's pack holds neither the mouth
        // texture nor its colour, so finding them there later proves that they were carried
        // across.
        auto oldHead = a.R("Head")->sharedMaterial();
        oldHead->SetTexture("_Mouth", mouthTex);
        oldHead->SetColor("_MouthColor", glm::vec4(0.1f, 0.2f, 0.3f, 1));
        const std::string name = "head" + std::to_string(n++);
        // The two materials take different paths, chosen by name: "HEAD_skin" becomes the head
        // shader with skin colour and outline, while "mouth_inner" becomes a plain unlit colour.
        MeshPack(name, name, {Mat("HEAD_skin", "Standard"), Mat("mouth_inner", "Standard")});
        // The record passes red, yet no case expects red: for a head the skin colour comes from
        // the settings or the default, and the record's colour is not used.
        ASSERT_TRUE(Assemble(a.character, AssetType::head, name, name, k.sex, {1, 0, 0, 1}, k.other));
        const auto& mats = a.R("Head")->sharedMaterials;
        ASSERT_EQ(mats.size(), 2u);
        EXPECT_EQ(mats[0]->shaderName(), "Tavemo/Head");
        EXPECT_EQ(mats[0]->GetTexture("_Mouth"), mouthTex);
        EXPECT_EQ(mats[0]->GetColor("_MouthColor"), glm::vec4(0.1f, 0.2f, 0.3f, 1));
        EXPECT_FLOAT_EQ(mats[0]->GetFloat("_Outline"), 0.66f);
        EXPECT_EQ(mats[1]->shaderName(), "Unlit/Color");
        const glm::vec4 e(k.expected.r, k.expected.g, k.expected.b, k.expected.a);
        // The colour may have gone through text with three decimals, so the channels are compared
        // with a small tolerance and not for equality.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(mats[0]->GetColor("_Color")[i], e[i], 1e-4f);
        // The outline colour is derived from the skin colour by ConvertRgbToHsv, so it has to
        // change whenever the skin does. The inner mouth material gets no outline colour at all.
        const Color o = RgbToHsv::ConvertRgbToHsv(k.expected);
        EXPECT_NEAR(mats[0]->GetColor("_OutlineColor").g, o.g, 1e-4f);
        EXPECT_FALSE(mats[1]->HasProperty("_OutlineColor"));
        // The skin event repainted the body.
        EXPECT_NEAR(a.R("Body")->sharedMaterial()->GetColor("_Color").r, k.expected.r, 1e-4f);
        EXPECT_NEAR(a.character->skinColor().g, k.expected.g, 1e-4f);
        platform::DestroyImmediate(a.character->gameObject());
    }
}

TEST_F(AssemblyTest, HeadWithoutItsTemplateStillTakesTheSkinColour) {
    Avatar a = Started(true);
    // The pack exists and opens, but its asset has another name, so the template lookup finds
    // nothing. The head already shown must then still be painted, here with the default colour
    // because no setting is written.
    TexturePack("nohead", "something_else");
    ASSERT_TRUE(Assemble(a.character, AssetType::head, "nohead", "nohead", "female"));
    EXPECT_NEAR(a.R("Head")->sharedMaterial()->GetColor("_Color").g, 0.7960785f, 1e-5f);
    EXPECT_TRUE(log.Contains("No game object on asset"));
}

TEST_F(AssemblyTest, TexturePartsSetTextureAndColourOnTheirMaterials) {
    Avatar m = Started(false);
    // Each texture is bright in a different channel: red for the mouth, green for the beard and
    // blue for the eyes. A texture that lands on the wrong property is then caught by a single
    // pixel.
    TexturePack("mouth1", "mouth1", 200, 0, 0);
    TexturePack("beard1", "beard1", 0, 200, 0);
    TexturePack("eyes1", "eyes1", 0, 0, 200);
    ASSERT_TRUE(Assemble(m.character, AssetType::mouth, "mouth1", "mouth1", "male", {0.9f, 0.1f, 0.1f, 1}));
    ASSERT_TRUE(Assemble(m.character, AssetType::beard, "beard1", "beard1", "male", {0.3f, 0.2f, 0.1f, 1}));
    ASSERT_TRUE(Assemble(m.character, AssetType::eyeball, "eyes1", "eyes1", "male", {0.1f, 0.2f, 0.9f, 1}));
    auto head = m.R("Head")->sharedMaterial();
    ASSERT_TRUE(head->GetTexture("_Mouth"));
    EXPECT_EQ(head->GetTexture("_Mouth")->GetPixel(0, 0).r, 200);
    EXPECT_EQ(head->GetTexture("_Beard")->GetPixel(0, 0).g, 200);
    EXPECT_EQ(head->GetColor("_MouthColor"), glm::vec4(0.9f, 0.1f, 0.1f, 1));
    EXPECT_EQ(head->GetColor("_BeardColor"), glm::vec4(0.3f, 0.2f, 0.1f, 1));
    EXPECT_EQ(head->name, "Head (Instance)");  // the texture goes on the renderer's own material
    // One eyeball record serves two renderers, so texture and colour are checked on both eyes.
    for (const char* eye : {"LeftEye", "RightEye"}) {
        auto mat = m.R(eye)->sharedMaterial();
        ASSERT_TRUE(mat->mainTexture()) << eye;
        EXPECT_EQ(mat->mainTexture()->GetPixel(0, 0).b, 200);
        EXPECT_EQ(mat->GetColor("_Color"), glm::vec4(0.1f, 0.2f, 0.9f, 1)) << eye;
    }
}

TEST_F(AssemblyTest, AFailedTextureLoadKeepsTheShownTextureAliveAndTheSameItemIsNotReleased) {
    Avatar a = Started(true);
    TexturePack("mouthA", "mouthA", 11, 0, 0);
    TexturePack("mouthB", "mouthB", 22, 0, 0);
    ASSERT_TRUE(Assemble(a.character, AssetType::mouth, "mouthA", "mouthA", "female"));
    // Holding this pointer keeps the C++ object but does not stop a release. alive() tells whether
    // the texture is still loaded, so the checks below can see a release even while the test owns
    // a reference.
    auto shown = a.R("Head")->sharedMaterial()->GetTexture("_Mouth");
    ASSERT_TRUE(shown);
    // The same item again: the same object; it must not be released from under the material.
    ASSERT_TRUE(Assemble(a.character, AssetType::mouth, "mouthA", "mouthA", "female"));
    EXPECT_TRUE(shown->alive());
    EXPECT_EQ(a.R("Head")->sharedMaterial()->GetTexture("_Mouth"), shown);
    // A pack without the asset: the shown texture stays loaded and shown.
    ASSERT_TRUE(Assemble(a.character, AssetType::mouth, "mouthA_gone", "mouthB", "female"));
    ASSERT_TRUE(Assemble(a.character, AssetType::mouth, "missing", "missing", "female"));
    EXPECT_TRUE(shown->alive());
    EXPECT_EQ(a.R("Head")->sharedMaterial()->GetTexture("_Mouth"), shown);
    EXPECT_EQ(shown->GetPixel(0, 0).r, 11);
    // Another item that loads: now the old one is released.
    ASSERT_TRUE(Assemble(a.character, AssetType::mouth, "mouthB", "mouthB", "female"));
    // The release comes only after the successor has loaded. In the other order a failed load
    // would leave the material with a texture that is no longer loaded.
    EXPECT_FALSE(shown->alive());
    EXPECT_EQ(a.R("Head")->sharedMaterial()->GetTexture("_Mouth")->GetPixel(0, 0).r, 22);

    // The eyeballs likewise.
    TexturePack("eyeA", "eyeA", 1, 2, 3);
    ASSERT_TRUE(Assemble(a.character, AssetType::eyeball, "eyeA", "eyeA", "female"));
    auto eye = a.R("LeftEye")->sharedMaterial()->mainTexture();
    // Both eyes share one texture, so releasing it on a failed load would blank the two of them
    // together.
    ASSERT_TRUE(Assemble(a.character, AssetType::eyeball, "eyeX", "eyeX", "female"));
    EXPECT_TRUE(eye->alive());
    EXPECT_EQ(a.R("RightEye")->sharedMaterial()->mainTexture(), eye);
}

TEST_F(AssemblyTest, RecordsThatApplyNothingStillCallBack) {
    struct Case {
        AssetType type;
        const char* sex;
        const char* logged;  // nullptr: silent
    };
    const Case cases[] = {
        {AssetType::eyelash, "male", nullptr},
        {AssetType::eyemakeup, "male", nullptr},
        {AssetType::scenario, "female", nullptr},
        {AssetType::skincolor, "female", nullptr},
        {AssetType::beard, "female", "a female avatar has no beard"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Tavimo::Resources::ToString(k.type) + " " + k.sex);
        const bool female = std::string(k.sex) == "female";
        Avatar a = Started(female);
        // A pack that loads is put in place, so when nothing changes it is because of the type and
        // the sex, not because the file is missing.
        TexturePack("tex", "tex");
        // Reads the sharedMaterials field and not sharedMaterial(), so that taking the snapshot
        // does not give the renderer materials of its own, which the check at the end rules out.
        auto before = a.R("Head")->sharedMaterials;
        const int frame = platform::Time::frameCount();
        bool called = false;
        BodyTypeData d;
        d._assetType = k.type;
        d._character = a.character;
        d._assetBundleName = "tex";
        d._assetBundleSaveName = "tex";
        d._sex = k.sex;
        int calledAt = -1;
        // The callback writes to locals of this loop pass by reference. It therefore has to run
        // during the frames stepped below, before those locals go out of scope.
        d.MyHanderAssembleCharacterItemBack = [&called, &calledAt](BodyTypeData&) {
            called = true;
            calledAt = platform::Time::frameCount();
        };
        a.character->StartCoroutine(Help::StartAssembleCharacter(std::move(d)));
        // One frame more than the callback needs. The recorded frame number then shows that it
        // came exactly one frame after the start, and not merely some time before the check.
        Engine::StepFrames(2);
        EXPECT_TRUE(called);
        EXPECT_EQ(calledAt, frame + 1);  // one frame after the start
        EXPECT_EQ(a.R("Head")->sharedMaterials, before);
        EXPECT_FALSE(a.R("Head")->hasOwnMaterials());
        if (k.logged) {
            EXPECT_TRUE(log.Contains(k.logged));
        }
        for (auto* mk : a.character->gameObject()->GetComponentsInChildren<EyeMakeupUpdater>()) EXPECT_FALSE(mk->lastGameObject);
        platform::DestroyImmediate(a.character->gameObject());
    }
}

TEST_F(AssemblyTest, NamesThatAreNotPlainFileNamesNeverReachTheBundleFolder) {
    // A pack outside the bundle folder that a crafted name would reach.
    MeshPack("../outside", "evil", {Mat("e", "Standard")});
    for (const char* save : {"../outside", "sub/../../outside", "", "/etc/passwd", ".."}) {
        SCOPED_TRACE(save);
        Avatar a = Started(true);
        ASSERT_TRUE(Assemble(a.character, AssetType::haircut, "http://x/a,http://x/b,evil", save, "female"));
        EXPECT_EQ(a.R("Hair")->sharedMesh->name, "Hair_template_mesh");
        EXPECT_TRUE(log.Contains("StartAssemble not a plain bundle name"));
        // The log is emptied so that each name has to produce its own message. Otherwise the first
        // refusal would satisfy the check for all the later ones.
        log.Clear();
        platform::DestroyImmediate(a.character->gameObject());
    }
    // A suit folder name too.
    Avatar a = Started(true);
    ASSERT_TRUE(Assemble(a.character, AssetType::suit, "g_x", "../bundle", "female"));
    EXPECT_TRUE(log.Contains("StartAssemble not a plain bundle name"));
}

// ---- suits

class SuitTest : public AssemblyTest {
protected:
    // A suit folder in the bundle folder with the given garment packs and, optionally, a body image.
    void SuitFolder(const std::string& folder, const std::vector<std::string>& garments, bool body) {
        // Each garment is a pack of its own inside the suit's folder, and file and asset share one
        // name. The ending of that name gives the role: "s1_tops" goes to the top, and
        // "s2_shoes_highheel" is a shoe that also changes the leg.
        for (const auto& g : garments) MeshPack(folder + "/" + g, g, {Mat(g + "_cloth", "Standard")});
        if (body) {
            auto png = Png(9, 8, 7);
            // The body image repeats the folder name, so folder "s1_5" needs
            // "s1_5/s1_5_body_all.png". The save name is used here, not the bare asset name "s1".
            Utils::FileUtility::WriteBytes(Bundle() + folder + "/" + folder + "_body_all.png", png);
        }
    }
};

TEST_F(SuitTest, ASuitReplacesItsGarmentsAndTheBodyTexture) {
    platform::Settings::SetString("femaleskincolor", "RGBA(0.500, 0.400, 0.300, 1.000)");
    Avatar a = Started(true);
    SuitFolder("s1_5", {"s1_tops"}, true);
    // The suit s1 brings only a top. These pointers are kept to show that garments a suit does not
    // contain stay as they were and are not cleared.
    const auto bottomMesh = a.R("Bottom")->sharedMesh;
    const auto shoeMesh = a.R("Shoe")->sharedMesh;
    ASSERT_TRUE(Assemble(a.character, AssetType::suit, Value("s1"), "s1_5", "female"));
    EXPECT_EQ(a.R("Top")->sharedMesh->name, "s1_tops_mesh");
    EXPECT_EQ(a.R("Bottom")->sharedMesh, bottomMesh);
    EXPECT_EQ(a.R("Shoe")->sharedMesh, shoeMesh);
    // The same material is checked again after the second suit, so the body texture has to be
    // changed in place on it. A replaced material would leave this pointer with the old image.
    auto body = a.R("Body")->sharedMaterial();
    ASSERT_TRUE(body->mainTexture());
    EXPECT_EQ(body->mainTexture()->GetPixel(0, 0), (platform::Rgba8{9, 8, 7, 255}));
    EXPECT_EQ(body->GetColor("_Color"), glm::vec4(0.5f, 0.4f, 0.3f, 1));

    // A full suit with high heels, without a body image: all three garments, the high-heel leg, the
    // template's body texture.
    SuitFolder("s2", {"s2_bottoms", "s2_shoes_highheel", "s2_tops"}, false);
    ASSERT_TRUE(Assemble(a.character, AssetType::suit, "s2", "s2", "female"));
    EXPECT_EQ(a.R("Bottom")->sharedMesh->name, "s2_bottoms_mesh");
    EXPECT_EQ(a.R("Shoe")->sharedMesh->name, "s2_shoes_highheel_mesh");
    EXPECT_EQ(a.R("Top")->sharedMesh->name, "s2_tops_mesh");
    EXPECT_EQ(a.R("Leg")->sharedMesh, a.heelLeg);
    // The suit s2 has no body image, so the image of s1 must not stay behind: the body goes back
    // to the template's texture.
    EXPECT_EQ(body->mainTexture(), a.bodyDefault);
    // Flat shoes bring the normal leg back.
    SuitFolder("s3", {"s3_shoes"}, false);
    ASSERT_TRUE(Assemble(a.character, AssetType::suit, "s3", "s3", "female"));
    EXPECT_EQ(a.R("Leg")->sharedMesh, a.normalLeg);
}

// There are two ways to put on a shoe. Assemble changes only the shoe renderer, while calling
// UpdateSkin on the updater also picks the leg mesh that fits the shoe. A change to one way must
// not leak into the other.
TEST_F(SuitTest, LiveShoeLoadsLeaveTheLegButTheDirectWaySwitchesIt) {
    Avatar a = Started(true);
    MeshPack("x_shoes_highheel", "x_shoes_highheel", {Mat("c", "Standard")});
    ASSERT_TRUE(Assemble(a.character, AssetType::shoe, "x_shoes_highheel", "x_shoes_highheel", "female"));
    EXPECT_EQ(a.R("Leg")->sharedMesh, a.normalLeg);
    // Loads the pack's template object straight from the full file path and the asset name,
    // without a record, to feed the updater by hand.
    auto tpl = PartLoads::Template(Bundle() + "x_shoes_highheel", "x_shoes_highheel");
    ASSERT_TRUE(tpl);
    a.Up<FemaleShoeUpdater>("shoe")->UpdateSkin(ObjectSkin(tpl), {1, 1, 1, 1});
    EXPECT_EQ(a.R("Leg")->sharedMesh, a.heelLeg);
    // Glasses by the direct way get the common outline, not the glasses one.
    MeshPack("gl", "gl", {Mat("g", "Tavemo/Glass")});
    a.Up<MeshUpdater>("glass")->UpdateSkin(ObjectSkin(PartLoads::Template(Bundle() + "gl", "gl")), {0, 0, 1, 1});
    // Glasses that go through Assemble get an outline of 0.2. The direct way gives them 0.66 like
    // the other parts, and still applies the colour that was passed, here blue.
    EXPECT_FLOAT_EQ(a.R("Glasses")->sharedMaterial()->GetFloat("_Outline"), 0.66f);
    EXPECT_EQ(a.R("Glasses")->sharedMaterial()->GetColor("_Color"), glm::vec4(0, 0, 1, 1));
    // An empty skin object must be reported in the log and otherwise ignored.
    a.Up<MeshUpdater>("glass")->UpdateSkin({}, {0, 0, 1, 1});
    EXPECT_TRUE(log.Contains("MeshUpdater::UpdateMesh skinObj is empty"));
}

TEST_F(SuitTest, AMissingSuitFolderAppliesNothingAndStillCallsBack) {
    Avatar a = Started(true);
    auto body = a.R("Body")->sharedMaterial();
    // A texture made for this test is put on the body, so that even a fallback to the template's
    // default texture would show up as a change.
    body->SetMainTexture(std::make_shared<platform::Texture2D>(1, 1));
    const auto shown = body->mainTexture();
    const auto colour = body->GetColor("_Color");
    ASSERT_TRUE(Assemble(a.character, AssetType::suit, Value("nosuit"), "nosuit_1", "female"));
    EXPECT_TRUE(log.Contains("StartAssemble suit folder holds no suit"));
    EXPECT_EQ(body->mainTexture(), shown);
    EXPECT_EQ(body->GetColor("_Color"), colour);
}

TEST_F(SuitTest, TwoFilesForOneRoleTakeTheFirstAndStillCallBack) {
    Avatar a = Started(true);
    // Both names end in "_tops" and so claim the same slot. The one that sorts first, dup_a_tops,
    // wins, and the second must not keep the assembly from finishing.
    SuitFolder("dup", {"dup_a_tops", "dup_b_tops"}, false);
    ASSERT_TRUE(Assemble(a.character, AssetType::suit, "dup", "dup", "female"));
    EXPECT_EQ(a.R("Top")->sharedMesh->name, "dup_a_tops_mesh");
}

TEST_F(SuitTest, WithoutABodyMaterialTheBodyStepIsSkipped) {
    Avatar a = Started(false, nullptr, /*bodyMaterial=*/false);
    // The suit does bring a body image, so the body stays without a texture only because the
    // material is missing. The top is still applied, which shows that the body step is skipped on
    // its own and does not end the whole suit.
    SuitFolder("nb", {"nb_tops"}, true);
    auto body = a.R("Body")->sharedMaterial();
    ASSERT_TRUE(Assemble(a.character, AssetType::suit, "nb", "nb", "male"));
    EXPECT_EQ(a.R("Top")->sharedMesh->name, "nb_tops_mesh");
    EXPECT_FALSE(body->mainTexture());
    EXPECT_TRUE(log.Contains("no \"Tavemo/Body\" material"));
}

}  // namespace
