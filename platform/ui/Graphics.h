#pragma once
// Headless UI graphics: plain state that tests and the desktop host's script read and drive. Nothing is
// drawn here; a renderer reads the same state later.
#include <memory>
#include <string>

#include "platform/Object.h"
#include "platform/assets/Texture.h"
#include "platform/ui/RectTransform.h"

namespace platform {
class RenderTexture;
}

namespace platform::ui {

// A picture cut from a texture: a rect in texture pixels, a pivot (0..1 of the rect) and 9-slice borders
// (left, bottom, right, top in pixels).
class Sprite {
public:
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    Vector4 border{};

    // The whole texture when `area` is empty. A null texture gives a sprite with an empty rect.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect area = {}, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);
};

// The base of everything a canvas shows. `raycastTarget` graphics are what pointer hit tests find.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Alpha the renderer multiplies in (a toggle's check mark fades through it); not part of `color`.
    float rendererAlpha = 1;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    Canvas* canvas() const;
    // Size in canvas units that the graphic would like (a sprite's pixel size; 0 when it has no opinion).
    virtual Vector2 PreferredSize() const { return {}; }
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;  // kept within 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void SetFillAmount(float v);
    // Sizes the rect to the sprite's pixel size (in canvas units at the sprite's pixels per unit over the
    // canvas scaler's reference pixels per unit). Without a sprite nothing changes.
    void SetNativeSize();
    Vector2 PreferredSize() const override;
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> texture;
    // A render target shown in place of `texture` (a camera's live picture); null shows `texture`.
    std::shared_ptr<RenderTexture> renderTexture;
    Rect uvRect{0, 0, 1, 1};
    void SetNativeSize();
    Vector2 PreferredSize() const override;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
public:
    std::string text;
    std::string font;  // font resource name; the renderer resolves it
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool supportRichText = true;
};

// Groups a subtree for alpha, interaction and hit tests. `ignoreParentGroups` stops the walk upwards.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips hit tests (and later drawing) of the subtree to this object's rect.
class RectMask2D : public Component {};
class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

// Whether the groups above `object` let it be interacted with (blocksRaycasts for hit tests).
bool GroupsAllowInteraction(const GameObject* object);
bool GroupsAllowRaycasts(const GameObject* object);
// Product of the alphas of the groups above and on `object`.
float GroupAlpha(const GameObject* object);

}  // namespace platform::ui
