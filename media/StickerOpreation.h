#pragma once
// One sticker on the photo booth's sticker layer: the picture inside a selection frame with three handles
// (corner: scale and turn while dragged; close: delete; flip: mirror the picture).
//
// The frame is the widget's own rect (the image on its object); its anchored position, local scale x, local
// rotation about z and `isFlip` are what the booth file saves. The booth gives it a picture and two callbacks
// and restores saved widgets with InitStickerStatus. The pointer is read in layer units relative to the
// centre of the booth's picture area, the square as wide as the screen at the top of it (GetMouseVector).
//
// A corner handle dragged onto the frame's centre gives no length to scale by: that step is ignored, so the
// frame never gets a zero scale and the other handles never an infinite one.
#include <functional>
#include <memory>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/assets/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace PhotoBooth {

class StickerOpreation : public platform::Component {
public:
    platform::Ref<platform::ui::Image> ItemImage;  // the frame, on this object
    platform::Ref<platform::ui::Image> ScaleOrRotionImage;
    platform::Ref<platform::ui::Image> CloseImage;
    platform::Ref<platform::ui::Image> FlipImage;
    platform::Ref<platform::ui::Image> ContenetImage;  // the picture, a child of the frame
    bool isFlip = false;
    platform::Ref<platform::ui::RectTransform> wheelRect;
    platform::Vector2 wheelCenter{}, touchPos{};
    float l = 1;
    float startScale = 1;
    bool isStart = false;
    platform::Ref<platform::Animation> animator;  // optional pop-in
    platform::Vector2 currentSelfVector2{};
    float temp_X = 0, temp_Y = 0;
    float lastDis = 0;
    bool isZoom = false;
    float distance = 10;

    std::function<void(platform::GameObject*)> DelSelfAction;
    std::function<void(StickerOpreation*)> CallBackSelectSticker;

    void Start() override;

    // Called by the booth.
    void SetContentImage(std::shared_ptr<platform::ui::Sprite> sprite);
    void InitStickerStatus(platform::Vector2 pos, float rotation, float scale, bool flip);
    void HideEditImages(bool bol, bool ishideImage);

    // Bound to the template's controls.
    void SelectCurentSticker();
    void OnStickerDarg();
    void ScaleOrRotation();
    void DelSticker();
    void FlipContentImage();

    platform::Vector2 GetMouseVector() const;
    void SetRotation();
    void SetImagesScale();
    void SetImagesParent(platform::Transform* parentTransform);
    void SetImagesParent(bool bol);
    void SelfHideEditImages(bool bol);
    void SetContentImageFlip(bool bol);
    void LoadContentImageWithPath(const std::string& imagePath);
    void RemoveAnimator();
    // 1 when the two fingers moved apart by more than 5 units, 2 when nearer by more than 5, else 3.
    static int isEnlarge(platform::Vector2 oP1, platform::Vector2 oP2, platform::Vector2 nP1, platform::Vector2 nP2);

    platform::ui::RectTransform* frameRect() const;

    static void Register();

private:
    platform::Task RemoveAnimatorLater();
    void ContentImageShowAinamtion();
};

// The pointer on the screen: the first touch, else the mouse.
platform::Vector2 PointerScreenPosition();

// Moves a rect under another parent keeping its place and size on the screen (the UI places rects by their
// anchored position, which a plain transform re-parent does not change) and its world rotation.
void ReparentKeepingPlace(platform::ui::RectTransform& rect, platform::Transform& newParent);

}  // namespace PhotoBooth
