// The avatar root: start-up (outline, hidden until assembled, updater lookup), skin colour and outline
// colour, the manifest way that never delivers, and the user's avatar.
#include <gtest/gtest.h>

#include <cmath>

#include "avatar/CharacterProfile.h"
#include "frame/FrameServices.h"
#include "platform/Object.h"
#include "tests/avatar/AvatarFixture.h"

using namespace avatartest;
using platform::Engine;

namespace {

void ToHsvForTest(const Color& c, float& h, float& s, float& v) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    v = mx;
    s = mx > 0 ? (mx - mn) / mx : 0;
    h = 0;
    if (mx - mn > 0 && mx == c.r) h = std::fmod((c.g - c.b) / (mx - mn) / 6 + 1, 1.0f);
}

TEST(RgbToHsvTest, OutlineIsDarkerAndMoreSaturated) {
    struct Case {
        Color in;
        float s, v;
    };
    const Case cases[] = {
        {{243 / 255.f, 203 / 255.f, 202 / 255.f, 1}, 0.369f, 0.453f},  // default skin
        {{1.0f, 0.15f, 0.15f, 1}, 1.0f, 0.5f},                           // S 0.85 saturates at 1
        {{0.4f, 0.3f, 0.3f, 1}, 0.45f, 0.0f},                            // V 0.4: black
        {{0.8f, 0.8f, 0.8f, 0.3f}, 0.2f, 0.3f},                          // grey gains saturation; alpha 1
    };
    for (const auto& c : cases) {
        const Color out = RgbToHsv::ConvertRgbToHsv(c.in);
        float h, s, v, h0, s0, v0;
        ToHsvForTest(out, h, s, v);
        ToHsvForTest(c.in, h0, s0, v0);
        EXPECT_NEAR(v, c.v, 0.002f);
        if (c.v > 0) {
            EXPECT_NEAR(s, c.s, 0.002f);
            EXPECT_NEAR(h, h0, 0.002f);
        }
        EXPECT_EQ(out.a, 1.0f);
    }
}

class CharacterTest : public AvatarTest {};

TEST_F(CharacterTest, StartupScalesOutlineByParentHidesUntilAssembledThenShows) {
    struct Case {
        bool parented;
        float scaleX;
        float outline;
    };
    for (const Case& k : {Case{false, 1, 0.66f}, Case{true, 2, 1.32f}, Case{true, 0.5f, 0.33f}}) {
        GameObject* parent = k.parented ? GameObject::Create("Parent") : nullptr;
        if (parent) parent->transform().SetLocalScale({k.scaleX, 1, 1});
        Avatar a = MakeAvatar(true, parent ? &parent->transform() : nullptr);
        EXPECT_FLOAT_EQ(a.character->outlineWidth(), k.outline);
        Engine::Step();  // start-up
        EXPECT_FALSE(a.character->ready());
        EXPECT_EQ(a.character->transform()->localScale().x, 0.0f);
        for (const char* n : {"Top", "Hair", "Head", "Glasses", "Body"})
            EXPECT_FLOAT_EQ(a.R(n)->sharedMaterial()->GetFloat("_Outline"), k.outline) << n;
        Engine::Step();  // the assembly task's frame
        EXPECT_TRUE(a.character->ready());
        EXPECT_EQ(a.character->transform()->localScale().x, 1.0f);
        EXPECT_TRUE(log.Contains("Assemble character complete, name : Female"));
        // Every skin update puts the body's outline back to 0.66, whatever the parent's scale.
        a.character->SetSkinColor({0.5f, 0.4f, 0.3f, 1});
        auto body = a.R("Body")->sharedMaterial();
        EXPECT_FLOAT_EQ(body->GetFloat("_Outline"), 0.66f);
        EXPECT_EQ(body->GetColor("_Color"), glm::vec4(0.5f, 0.4f, 0.3f, 1));
        const Color o = RgbToHsv::ConvertRgbToHsv({0.5f, 0.4f, 0.3f, 1});
        EXPECT_EQ(body->GetColor("_OutlineColor"), glm::vec4(o.r, o.g, o.b, o.a));
        platform::DestroyImmediate(parent ? parent : a.character->gameObject());
        log.Clear();
    }
}

TEST_F(CharacterTest, MissingTemplateDataIsLoggedAndLookupSkipsEmptySlots) {
    GameObject* g = GameObject::Create("Bare");
    auto* c = g->AddComponent<Character>();
    c->featureUpdaters.emplace_back(nullptr);
    Engine::StepFrames(2);
    for (const char* t : {"Body mesh is missing!", "Character animation player is missing!", "Character center is missing!",
                          "Feature is null, Character : Bare"})
        EXPECT_TRUE(log.Contains(t)) << t;
    EXPECT_FALSE(log.Contains("Parts is empty!"));
    EXPECT_TRUE(c->ready());  // shown one frame later whether or not anything loaded
    EXPECT_FALSE(c->UpdateColor(AssetType::haircut, {1, 0, 0, 1}));
    EXPECT_TRUE(log.Contains("Specified feature updater has not been found : haircut"));
}

TEST_F(CharacterTest, ColourBeforeStartupFailsButTheUsersProfileIsRecorded) {
    Avatar a = MakeAvatar(false);
    Character::user = a.character;
    Tavimo::Resources::CharacterProfile::StartModification();
    const auto before = a.R("Hair")->sharedMaterial()->GetColor("_Color");
    EXPECT_FALSE(a.character->UpdateColor(AssetType::haircut, {1, 0, 0, 1}));
    EXPECT_EQ(a.R("Hair")->sharedMaterial()->GetColor("_Color"), before);
    const auto* f = Tavimo::Resources::CharacterProfile::instance().GetSelectedFeature(AssetType::haircut);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->color, (platform::Color32{255, 0, 0, 255}));
    Engine::Step();
    EXPECT_TRUE(a.character->UpdateColor(AssetType::haircut, {1, 0, 0, 1}));
    EXPECT_EQ(a.R("Hair")->sharedMaterial()->GetColor("_Color"), glm::vec4(1, 0, 0, 1));
}

TEST_F(CharacterTest, ManifestWayStartsNothingVisible) {
    Avatar a = MakeAvatar(true);
    a.character->features = {{AssetType::head, "", {255, 0, 0, 255}}, {AssetType::haircut, "assets/female/haircut/x", {}}};
    const auto skinBefore = a.character->skinColor();
    Engine::StepFrames(2);
    // No manifest loader: the task cannot be created, nothing changes.
    EXPECT_TRUE(log.Contains("Create load task failed"));
    EXPECT_EQ(a.character->skinColor(), skinBefore);  // the head element without asset ID is skipped
    EXPECT_FALSE(a.character->UpdateAsset(AssetType::glass, "assets/female/glass/y"));

    // A loader whose task never succeeds: false and the ID logged; a head element sets the skin colour.
    ManifestLoads::loadAsset = [](const std::string& id) {
        auto t = std::make_shared<ManifestLoadTask>();
        t->meta.ID = id;
        return t;
    };
    Avatar b = MakeAvatar(true);
    b.character->features = {{AssetType::head, "assets/female/head/h", {255, 0, 0, 255}}};
    int raised = 0;
    b.character->onSkinColorUpdate.Subscribe([&raised] { ++raised; });
    Engine::StepFrames(2);
    ManifestLoads::loadAsset = nullptr;
    EXPECT_TRUE(log.Contains("Load asset failed, asset ID : assets/female/head/h"));
    EXPECT_EQ(b.character->skinColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(raised, 0);  // set directly, not through the event
    EXPECT_EQ(b.R("Body")->sharedMaterial()->GetColor("_Color"), glm::vec4(1, 0, 0, 1));
}

TEST_F(CharacterTest, SpawnerMakesOneUserAndForgetsItOnDestroy) {
    // Templates: off-scene copies of avatars built in the scene.
    Avatar f = MakeAvatar(true), m = MakeAvatar(false);
    auto* spawnerObj = GameObject::Create("Spawner");
    auto* spawner = spawnerObj->AddComponent<CharacterSpawner>();
    Engine::Step();
    EXPECT_TRUE(log.Contains("Male template prefab is missing!"));
    EXPECT_EQ(spawner->CreateUser(), nullptr);
    EXPECT_TRUE(log.Contains("CharacterSpawner Load prefab failed"));
    EXPECT_FALSE(Character::user);

    // Live avatars serve as templates (a copy may be made of either); the handles do not own them.
    auto tplOf = [](Character* c) { return std::shared_ptr<GameObject>(std::shared_ptr<GameObject>(), c->gameObject()); };
    auto femaleTpl = tplOf(f.character), maleTpl = tplOf(m.character);
    spawner->femaleTemplatePrefab = femaleTpl;
    spawner->maleTemplatePrefab = maleTpl;
    Tavimo::Resources::CharacterProfile::instance().sex = Tavimo::Resources::Sex::male;
    Character* u = spawner->CreateUser();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->gameObject()->name(), "Male");
    EXPECT_EQ(u->index, 0);
    EXPECT_EQ(spawner->CreateUser(), u);
    EXPECT_EQ(log.Count("There is already an User instance exist!"), 1);
    // The copy's slots point into the copy, in the template's order.
    ASSERT_EQ(u->featureUpdaters.size(), 11u);
    for (const auto& s : u->featureUpdaters) {
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetComponentInParent<Character>(), u);
    }
    EXPECT_EQ(u->featureUpdaters[9]->part, AssetType::beard);

    // Destroyed by other means: counts as not set.
    platform::DestroyImmediate(u->gameObject());
    Character* again = spawner->CreateUser();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, u);
    // The app frame reaches it through its service seam.
    ASSERT_TRUE(FrameServices::destroyUser);
    ASSERT_TRUE(FrameServices::userAvatar);
    platform::Ref<GameObject> last = again->gameObject();
    EXPECT_EQ(FrameServices::userAvatar(), again->gameObject());
    FrameServices::destroyUser();
    Engine::Step();
    EXPECT_FALSE(Character::user);
    EXPECT_FALSE(last);
    EXPECT_EQ(FrameServices::userAvatar(), nullptr);
    EXPECT_TRUE(log.Contains("CharacterSpawner DestroyUser"));
}

}  // namespace
