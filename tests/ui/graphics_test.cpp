// Graphics state: asset fields from scene data, native sizes, fills and group alpha.
#include "ui/UiFixture.h"

namespace uitest {
namespace {

// Keeps the asset resolver in force at construction and puts it back after each test. A test's
// resolver may capture its locals by reference, so it must not stay installed once the test body
// has returned.
class Graphics : public UiTest {
protected:
    void TearDown() override {
        SceneData::SetAssetResolver(saved_);
        UiTest::TearDown();
    }
    SceneData::AssetResolver saved_ = SceneData::assetResolver();
};

TEST_F(Graphics, SpriteAndTextureFieldsResolveByTheirOwnTypes) {
    auto tex = std::make_shared<Texture2D>(64, 32);
    tex->name = "icon";
    std::vector<std::string> asked;
    // The resolver is told the type the field wants and must return an object of exactly that
    // type, since shared_ptr<void> carries no check of its own.
    SceneData::SetAssetResolver([&](const Json& v, std::type_index type) -> std::shared_ptr<void> {
        std::string path = v.value("asset", "");
        if (type == std::type_index(typeid(Sprite))) {
            asked.push_back("sprite:" + path);
            return Sprite::Create(tex, {0, 0, 16, 16});
        }
        if (type == std::type_index(typeid(Texture2D))) {
            asked.push_back("texture:" + path);
            return tex;
        }
        return nullptr;
    });
    SceneData::Instantiate(Json::parse(R"({"objects":[{"name":"Canvas","components":[{"type":"RectTransform"},{"type":"Canvas"}],
      "children":[{"name":"Pic","components":[{"type":"RectTransform"},{"type":"Image","fields":{"sprite":{"asset":"ui/star"},
                    "type":"Filled","fillAmount":0.25}}]},
                  {"name":"Raw","components":[{"type":"RectTransform"},{"type":"RawImage","fields":{"texture":{"asset":"ui/photo"},
                    "uvRect":[0,0,0.5,1]}}]}]}]})"));
    // One request per field, in scene order: the sprite field never asks for a texture, nor the
    // texture field for a sprite.
    EXPECT_EQ(asked, (std::vector<std::string>{"sprite:ui/star", "texture:ui/photo"}));
    auto* img = GameObject::Find("Canvas/Pic")->GetComponent<Image>();
    ASSERT_TRUE(img->sprite);
    EXPECT_EQ(img->sprite->texture, tex);
    EXPECT_EQ(img->type, ImageType::Filled);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.25f);
    auto* raw = GameObject::Find("Canvas/Raw")->GetComponent<RawImage>();
    EXPECT_EQ(raw->texture, tex);
    raw->SetNativeSize();
    // The native size covers only the part shown by uvRect: 64 * 0.5 = 32 wide and 32 * 1 = 32
    // high.
    EXPECT_EQ(raw->GetComponent<RectTransform>()->sizeDelta, (Vector2{32, 32}));
}

TEST_F(Graphics, NativeSizeFollowsPixelsPerUnitAndFillStaysInRange) {
    struct Case {
        const char* name;
        float spritePpu;
        float referencePpu;  // < 0: no scaler
        Vector2 expected;
    };
    // Size is pixels * reference / sprite ppu, with a reference of 100 when there is no scaler.
    // For the 40 x 20 texture, 40 * 100 / 200 = 20 wide in the second case and 40 * 50 / 100 = 20
    // in the third.
    const Case cases[] = {
        {"no scaler, 100 ppu", 100, -1, {40, 20}},
        {"sprite at 200 ppu is half size", 200, -1, {20, 10}},
        {"scaler reference 50 ppu", 100, 50, {20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* canvas = MakeCanvas();
        if (c.referencePpu > 0) canvas->AddComponent<CanvasScaler>()->referencePixelsPerUnit = c.referencePpu;
        Image* img = MakeImage("I", canvas, {0, 0}, {1, 1});
        // The empty rect stands for the whole texture, as the expected 40 x 20 of the first case
        // shows.
        img->sprite = Sprite::Create(std::make_shared<Texture2D>(40, 20), {}, {0.5f, 0.5f}, c.spritePpu);
        img->SetNativeSize();
        EXPECT_EQ(img->GetComponent<RectTransform>()->sizeDelta, c.expected);
        DestroyImmediate(canvas);
    }
    // An image with no game object is enough here, as clamping to 0..1 needs no canvas.
    Image empty;
    empty.SetFillAmount(1.5f);
    EXPECT_EQ(empty.fillAmount, 1.0f);
    empty.SetFillAmount(-2);
    EXPECT_EQ(empty.fillAmount, 0.0f);
    // A sprite without a texture is still created, with an empty rect.
    EXPECT_EQ(Sprite::Create(nullptr)->rect, Rect{});
}

TEST_F(Graphics, GroupAlphaMultipliesUntilAGroupIgnoresItsParents) {
    GameObject* canvas = MakeCanvas();
    RectTransform* outer = MakeRect("Outer", canvas, {0, 0}, {10, 10});
    RectTransform* inner = MakeRect("Inner", outer->gameObject(), {0, 0}, {10, 10});
    Image* img = MakeImage("I", inner->gameObject(), {0, 0}, {10, 10});
    outer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* g = inner->gameObject()->AddComponent<CanvasGroup>();
    g->alpha = 0.4f;
    // The image has no group of its own, so its alpha is the product of those above it: 0.5 * 0.4
    // = 0.2.
    EXPECT_FLOAT_EQ(GroupAlpha(img->gameObject()), 0.2f);
    g->ignoreParentGroups = true;
    // Ignoring the parents drops the outer 0.5 but keeps the inner group's own 0.4.
    EXPECT_FLOAT_EQ(GroupAlpha(img->gameObject()), 0.4f);
}

}  // namespace
}  // namespace uitest
