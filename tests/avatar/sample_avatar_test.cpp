// Avatars of both sexes assembled from the sample content through the assembly step, record by record, as
// the own-avatar set-up does: the shipped templates, the pre-filled bundle folder and the default profiles.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/Json.h"
#include "platform/Resources.h"
#include "tests/avatar/AvatarFixture.h"

using namespace avatartest;
using platform::Engine;
namespace fs = std::filesystem;

namespace {

class SampleAvatarTest : public AvatarTest {
protected:
    void SetUp() override {
        AvatarTest::SetUp();
        content = fs::path(TAVIMO_DATA_DIR) / "content";
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string();
    }
    Character* Spawn(const std::string& templateName, platform::Transform* parent = nullptr) {
        auto tpl = platform::Resources::LoadTemplate("Characters/" + templateName);
        if (!tpl) return nullptr;
        GameObject* g = platform::Instantiate(tpl.get(), parent);
        return g ? g->GetComponent<Character>() : nullptr;
    }
    // The sample profile of a sex, as a map.
    Help::Dictionary Profile(const std::string& sex) {
        return Help::JsonToDictionaryWithPath((content / "profiles" / (sex + ".json")).string());
    }
    // Starts one record; `done` counts its callback.
    void Start(Character* c, AssetType type, const std::string& value, const std::string& sex, std::shared_ptr<int> done) {
        BodyTypeData d;
        d._assetType = type;
        d._character = c;
        d._assetBundleName = value;
        d._assetBundleSaveName = type == AssetType::suit && Help::IsDefaultBundleName(value) ? value : Help::GetSaveBundleName(value);
        d._sex = sex;
        d._color = Help::GetTypeColor(type, sex == "female" ? Tavimo::Resources::Sex::female : Tavimo::Resources::Sex::male);
        d.MyHanderAssembleCharacterItemBack = [done](BodyTypeData&) { ++*done; };
        c->StartCoroutine(Help::StartAssembleCharacter(std::move(d)));
    }
    std::string Bundles() const { return (content / "bundles").string() + "/"; }
    fs::path content;
};

TEST_F(SampleAvatarTest, TemplatesLoadWithTheirUpdatersInSlotOrder) {
    struct Case {
        const char* name;
        std::vector<AssetType> slots;
    };
    using A = AssetType;
    const Case cases[] = {
        {"FemaleCharacter", {A::bottom, A::shoe, A::top, A::eyebrow, A::eyeball, A::haircut, A::head, A::mouth, A::eyeshape,
                             A::eyemakeup, A::eyelash, A::glass}},
        {"MaleCharacter", {A::bottom, A::shoe, A::top, A::eyebrow, A::eyeball, A::haircut, A::head, A::mouth, A::eyeshape,
                           A::beard, A::glass}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Character* c = Spawn(k.name);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->featureUpdaters.size(), k.slots.size());
        for (size_t i = 0; i < k.slots.size(); ++i) {
            ASSERT_TRUE(c->featureUpdaters[i]) << i;
            EXPECT_EQ(c->featureUpdaters[i]->part, k.slots[i]) << i;
            EXPECT_EQ(c->featureUpdaters[i]->GetComponentInParent<Character>(), c);
        }
        EXPECT_TRUE(c->body);
        EXPECT_TRUE(c->animationPlayer);
        EXPECT_TRUE(c->characterCenter);
        EXPECT_TRUE(c->characterHair);
        EXPECT_TRUE(c->animationPlayer->mBodyAnimation);
        // One renderer per mesh object, the one the updaters and the avatar refer to; named assets of the
        // template itself resolve.
        for (auto* r : c->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
            EXPECT_EQ(r->gameObject()->GetComponents<SkinnedMeshRenderer>().size(), 1u) << r->gameObject()->name();
            EXPECT_TRUE(r->sharedMesh) << r->gameObject()->name();
        }
        EXPECT_FALSE(c->body->sharedMaterials.empty());
        ASSERT_TRUE(c->BodyDefultTexture2D);
        EXPECT_EQ(c->BodyDefultTexture2D, c->body->sharedMaterial()->mainTexture());
        if (auto* shoe = c->gameObject()->GetComponentInChildren<FemaleShoeUpdater>(true)) {
            ASSERT_TRUE(shoe->normalLegMesh && shoe->highHeelLegMesh && shoe->leg);
            EXPECT_EQ(shoe->leg->sharedMesh, shoe->normalLegMesh);
            EXPECT_NE(shoe->normalLegMesh, shoe->highHeelLegMesh);
        }
    }
}

TEST_F(SampleAvatarTest, BothSexesAssembleFromTheirProfilesRecordByRecord) {
    struct Case {
        const char* sex;
        const char* tpl;
    };
    for (const Case& k : {Case{"female", "FemaleCharacter"}, Case{"male", "MaleCharacter"}}) {
        SCOPED_TRACE(k.sex);
        const std::string sex = k.sex;
        const bool female = sex == "female";
        platform::Settings::DeleteAll();
        const Help::Dictionary profile = Profile(sex);
        ASSERT_FALSE(profile.empty());
        for (const auto& [key, value] : profile) platform::Settings::SetString(key, value);
        platform::Settings::SetString(sex + "haircutcolor", "RGBA(0.100, 0.200, 0.300, 1.000)");

        GameObject* parent = GameObject::Create("Stage");
        parent->transform().SetLocalScale({2, 2, 2});
        Character* c = Spawn(k.tpl, &parent->transform());
        ASSERT_TRUE(c);
        Engine::Step();
        // Start-up: every shown material carries the outline scaled by the parent's x scale.
        for (auto* r : c->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>())
            EXPECT_FLOAT_EQ(r->sharedMaterial()->GetFloat("_Outline"), 1.32f) << r->gameObject()->name();

        // One task per part, started in one frame in the order of the part types (eye shape before make-up).
        auto done = std::make_shared<int>(0);
        int records = 0;
        for (AssetType type : Tavimo::Resources::kAllAssetTypes) {
            auto it = profile.find(sex + Tavimo::Resources::ToString(type));
            if (it == profile.end()) continue;
            Start(c, type, it->second, sex, done);
            ++records;
        }
        int partKeys = 0;
        for (const auto& [key, value] : profile) partKeys += Tavimo::Resources::ParseAssetType(key.substr(sex.size())) ? 1 : 0;
        EXPECT_EQ(records, partKeys);
        ASSERT_TRUE(Engine::StepUntil([&] { return *done == records; }, 5));
        Engine::Step();
        EXPECT_EQ(*done, records);
        EXPECT_TRUE(c->ready());

        auto* slotOf = +[](Character* ch, size_t i) { return ch->featureUpdaters[i]->GetComponent<SkinnedMeshRenderer>(); };
        // The suit's garments: the packs' meshes, on the avatar's own bones.
        const std::string suit = profile.find(sex + "suit")->second;
        const std::string suitFolder = Bundles() + suit + "/";
        for (auto [slot, role] : {std::pair<size_t, const char*>{0, "_bottoms"}, {1, "_shoes"}, {2, "_tops"}}) {
            auto tpl = PartLoads::Template(suitFolder + suit + role, suit + role);
            ASSERT_TRUE(tpl) << role;
            auto* r = slotOf(c, slot);
            EXPECT_EQ(r->sharedMesh, tpl->GetComponentInChildren<SkinnedMeshRenderer>(true)->sharedMesh) << role;
            ASSERT_FALSE(r->bones.empty());
            EXPECT_TRUE(r->bones[0]->IsChildOf(c->transform())) << role;
            EXPECT_EQ(r->sharedMaterial()->shaderName(), "Tavemo/Cloth");
            EXPECT_FLOAT_EQ(r->sharedMaterial()->GetFloat("_Outline"), 0.66f);
        }
        // The skin colour: from its key when the profile holds one, else the default.
        auto skinKey = profile.find(sex + "skincolor");
        const Color skin = skinKey != profile.end() ? Help::StringTOColol(skinKey->second) : Character::DefaultSkinColor();
        // The suit's body image and the skin colour.
        auto body = Help::GetMaterialWithShaderName(c->gameObject(), "Tavemo/Body");
        ASSERT_TRUE(body);
        auto image = Help::LoadExistsImageWithPath(suitFolder + suit + "_body_all.png");
        ASSERT_TRUE(body->mainTexture());
        EXPECT_EQ(body->mainTexture()->pixels(), image->pixels());
        EXPECT_NEAR(body->GetColor("_Color").g, skin.g, 1e-5f);
        EXPECT_FLOAT_EQ(body->GetFloat("_Outline"), 0.66f);
        // Hair takes its colour from its key.
        EXPECT_EQ(slotOf(c, 5)->sharedMaterial()->GetColor("_Color"), glm::vec4(0.1f, 0.2f, 0.3f, 1));
        // The head material: the mouth texture and colour (the default colour: no key), the skin colour.
        auto* head = slotOf(c, 6);
        std::shared_ptr<Material> headMat;
        for (const auto& m : head->sharedMaterials)
            if (m && m->shaderName() == "Tavemo/Head") headMat = m;
        ASSERT_TRUE(headMat);
        const std::string mouth = profile.find(sex + "mouth")->second;
        EXPECT_EQ(headMat->GetTexture("_Mouth"), PartLoads::Texture(Bundles() + mouth, mouth));
        // The mouth colour comes from its key (the profile's, or the default profile's when it has none).
        auto mouthKey = profile.find(sex + "mouthcolor");
        const Color mouthColour = mouthKey != profile.end()
                                      ? Help::StringTOColol(mouthKey->second)
                                      : Help::GetDefaultColorWithType(sex + "mouthcolor", female ? Tavimo::Resources::Sex::female : Tavimo::Resources::Sex::male);
        EXPECT_EQ(headMat->GetColor("_MouthColor"), glm::vec4(mouthColour.r, mouthColour.g, mouthColour.b, mouthColour.a));
        EXPECT_NEAR(headMat->GetColor("_Color").r, skin.r, 1e-5f);
        if (!female) {
            const std::string beard = profile.find("malebeard")->second;
            EXPECT_EQ(headMat->GetTexture("_Beard"), PartLoads::Texture(Bundles() + beard, beard));
            const Color bc = Help::GetTypeColor(AssetType::beard, Tavimo::Resources::Sex::male);
            EXPECT_EQ(headMat->GetColor("_BeardColor"), glm::vec4(bc.r, bc.g, bc.b, bc.a));
        }
        // The eye model swap: the template's own eyes hidden, the profile's model shown with its clip.
        auto* shape = dynamic_cast<EyeShapeUpdater*>(c->featureUpdaters[8].get());
        ASSERT_TRUE(shape);
        ASSERT_TRUE(shape->oldEyeShapeObj);
        EXPECT_FALSE(shape->oldEyeShapeObj->activeSelf());
        ASSERT_TRUE(shape->lastGameObject);
        EXPECT_TRUE(shape->lastGameObject->activeInHierarchy());
        EXPECT_EQ(shape->lastGameObject->name().rfind(profile.find(sex + "eyeshape")->second, 0), 0u);
        ASSERT_TRUE(shape->eyeShapeAnimation());
        EXPECT_TRUE(shape->eyeShapeAnimation()->clip);
        EXPECT_TRUE(shape->eyeShapeAnimation()->transform()->IsChildOf(&shape->lastGameObject->transform()));

        if (female) {
            // A suit with high heels from its folder switches the leg.
            std::string heels;
            for (const auto& e : fs::directory_iterator(content / "bundles"))
                if (e.is_directory())
                    for (const auto& f : fs::directory_iterator(e.path()))
                        if (f.path().filename().string().find("_shoes_highheel") != std::string::npos) heels = e.path().filename().string();
            ASSERT_FALSE(heels.empty());
            auto* shoe = dynamic_cast<FemaleShoeUpdater*>(c->featureUpdaters[1].get());
            ASSERT_TRUE(shoe && shoe->leg && shoe->highHeelLegMesh);
            EXPECT_EQ(shoe->leg->sharedMesh, shoe->normalLegMesh);
            BodyTypeData d;
            d._assetType = AssetType::suit;
            d._character = c;
            d._assetBundleName = heels;
            d._assetBundleSaveName = heels;
            d._sex = "female";
            auto heelDone = std::make_shared<int>(0);
            d.MyHanderAssembleCharacterItemBack = [heelDone](BodyTypeData&) { ++*heelDone; };
            c->StartCoroutine(Help::StartAssembleCharacter(std::move(d)));
            ASSERT_TRUE(Engine::StepUntil([heelDone] { return *heelDone == 1; }, 5));
            EXPECT_EQ(shoe->leg->sharedMesh, shoe->highHeelLegMesh);
        }
        // Nothing went wrong on the way but what the content leaves out (no component for the set-up yet).
        for (const auto& l : log.Lines())
            if (l.level == platform::LogLevel::Error && l.text.find("Shader not found") == std::string::npos &&
                l.text.find("InitAssembleCharacter") == std::string::npos &&
                l.text.find("Eyelash mesh is missing!   Tavimo/Eyelash") == std::string::npos)
                ADD_FAILURE() << l.text;
        log.Clear();
        platform::DestroyImmediate(parent);
        Engine::Step();
    }
}

}  // namespace
