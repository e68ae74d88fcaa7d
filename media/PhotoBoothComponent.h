#pragma once
// The photo booth editor: the booth component on the root of the booth template (layers, the user's avatar,
// the host's choices, saving), the control that moves, turns and pushes back the avatar root, and the starter
// that makes the editable copy when the editor's scene starts.
//
// Choices (expression, pose, background, sticker) are remembered in PhototBoothEntityManager under the
// resource name they came with; an empty name shows the choice without remembering it (renders use that).
// Only stickers that were counted (they have an entity) give their place back when deleted, so at most
// `PhotoBoothDefine::stickerLimit` named stickers can stand and be saved.
//
// Expression packs exist per sex: a pack whose file name says "female" picked for a male avatar is loaded
// from the "male" pack beside it and the other way round; only the file name is rewritten, never the folders.
//
// Every loader takes an optional `done(bool)`: it is called once, true when the expression or pose plays,
// false on any failure, so a render waiting on it never hangs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "media/PhotoBoothData.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/assets/AnimationClip.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphics.h"

namespace Tavimo::Characters {
class Character;
}

namespace PhotoBooth {

class StickerOpreation;
class CharacterControl;

class PhotoBoothComponent : public platform::Component {
public:
    using LoadDone = std::function<void(bool)>;

    platform::Ref<platform::ui::Image> backGround;
    platform::Ref<platform::GameObject> characterRoot;
    platform::Ref<CharacterControl> _characterCtr;
    std::shared_ptr<platform::GameObject> stickerEditPrefab;
    platform::Ref<platform::GameObject> stickerParent;
    platform::Ref<platform::Camera> uiCamera;
    platform::Ref<platform::ui::RawImage> bgRenderImg;
    float _defaultRotateValue = 0.5f;
    float _defaultScaleValue = 0.2f;
    float _curSlidreRoateValue = 0.5f;
    float _curSlidreScaleValue = 0.2f;
    platform::Ref<Tavimo::Characters::Character> _selfCharacter;
    platform::Ref<Tavimo::Characters::Character> _otherCharacter;  // never made: one avatar per booth
    platform::Ref<StickerOpreation> _curSelectSticker;
    int _loadCharacterCount = 0;
    int _stickerCount = 0;
    std::vector<std::shared_ptr<platform::AnimationClip>> _defaultMaleEyeClip, _defaultFemaleEyeClip;

    void Awake() override;
    void Update() override;

    // Host messages.
    void ChangePhotoBoothWhatWithJson(const std::string& json);
    void NativeChangeRotate(const std::string& value);
    void NativeChangeScale(const std::string& value);
    void NativeResetCharacter();
    void NativeSavePhotoData();

    // `handleInitComplete` gets the avatar once it stands in the booth, or null when it could not be made.
    void InitCharacters(const std::string& otherJsonPath, bool isAddList,
                        std::function<void(Tavimo::Characters::Character*)> handleInitComplete);
    void SelectCharacterEmoji(const std::string& resPath, const std::string& resName, LoadDone handleLoadComplete);
    void SelectCharacterMotion(const std::string& resPath, const std::string& resName, LoadDone handleLoadComplete);
    void LoadAndPlayCharacterEmoji(Tavimo::Characters::Character* character, const std::string& abName,
                                   const std::string& assetName, const LoadDone& done);
    void LoadAndPlayCharacterPose(Tavimo::Characters::Character* character, const std::string& abName,
                                  const std::string& assetName, const LoadDone& done);
    // False when nothing was shown (no path, unreadable or undecodable picture).
    bool SelectBackGround(const std::string& resPath, const std::string& resName);
    // The widget made for the sticker, or null when none was.
    StickerOpreation* SelectDecoration(const std::string& resPath, const std::string& resName);
    StickerOpreation* CreateStickerOpreation();
    void SelectSticker(StickerOpreation* widget);
    void DeleteStickerGo(platform::GameObject* sticketGo);

    void ChangeCharacterRotate(float value);
    void ChangeCharacterScale(float value);
    void ResetCharacter();
    void SetCharacterRoot();
    void SavaPhotoData();
    void Clear();
    void SetDefaultScaleValue(bool isDouble);
    // Hands a finished load to the waiting load-complete callback (none waiting: nothing happens).
    void HandleLoadCompelte(const std::string& resPath);

    // Rebuilds the booth for an offscreen render (see RenderNeedTexture). `handleComplete` is called once:
    // true when the booth stands as asked, false when the rebuild failed.
    void ReBuildPhotoBooth(const std::string& renderJson, const std::string& otherJson, int renderType, LoadDone handleComplete);

    // The pack file and asset name an expression pack of `resPath` loads for an avatar of `sex`.
    static std::pair<std::string, std::string> EmojiPackFor(const std::string& resPath, Tavimo::Resources::Sex sex);

    static void Register();

private:
    platform::Task StartAssetmbleCharacter(std::string jsonPath, bool isAddList,
                                           std::function<void(Tavimo::Characters::Character*)> done);
    void HandleAssembleComplete(Tavimo::Characters::Character* character,
                                const std::function<void(Tavimo::Characters::Character*)>& done);
    void SetCharacerDefaultEyeAnimClip(Tavimo::Characters::Character* character, Tavimo::Resources::Sex sex);
    void PlayDefaltEyeAnim(Tavimo::Characters::Character* character);
    std::shared_ptr<platform::Texture2D> ReadPicture(const std::string& resPath, const char* where, int startSide);
    void RebuildWholeBooth(const std::string& renderJson, LoadDone done);
    void DeselectOnEmptyPress();

    LoadDone _handleLoadComplete;
};

class CharacterControl : public platform::Component {
public:
    platform::Ref<platform::GameObject> characterRoot;
    float _minRotateValue = -360, _maxRotateValue = 360;
    float _rotateBase = 360;
    float _oriRotateValue = 0;
    float _minDepthValue = -8, _maxDepthValue = 2;
    float _oriDepthValue = -1.99f;
    float _depthBase = 10;
    float _depthVaue = -1.99f;
    float _characterScreenPosZ = 0;
    platform::Vector3 _originPos{};
    bool _isDown = false;
    float _defaultSliderValue = 0.2f, _curSliderValue = 0.2f;

    void Awake() override;
    void Update() override;

    void OnCharacterRotate(float changeValue);
    void OnCharacterScale(float changeValue, float curSlideValue);
    void OnResetCharacter();
    void SetCharacterScreenPosZ();
    void SetCharacterRootPos(platform::Vector3 pos);
    void SetCharacterRootAngle(float angleY);
    void SetRootDefaultDeep(bool isDouble);
    void SetCharacterRootBorder();

    platform::Transform* root() const;

    static void Register();

private:
    platform::Vector3 PointerWorldPoint() const;
};

class StartPhotoBooth : public platform::Component {
public:
    platform::Ref<platform::GameObject> loadingCanvas;
    std::shared_ptr<platform::GameObject> photoBoothPrefab;
    platform::Ref<platform::Component> HomeRenderNeedTexture;
    platform::Ref<platform::GameObject> lastCreatPhotoBoothGameObject;

    void Start() override;
    void CreatEditerPhotoBooth();

    static void Register();
};

}  // namespace PhotoBooth
