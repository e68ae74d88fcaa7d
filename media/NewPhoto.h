#pragma once
// The new-photo composer. NewPhoto is what the host talks to first: each template makes a new composer
// copy from `newPhotoPrefab` (named like the prefab, "NewPhotoComposer", by which the host addresses it)
// and filters are applied by name. NewPhotoComponent poses the template's roles on its stage, renders the
// stage once into a still at twice the screen size, throws the 3D content away and from then on moves 2D
// layers only (bottom layer, background picture, the still, frame picture), each edit mode confirmed or
// rolled back, and saves the whole screen as PNG.
//
// Answers: `_unityLoadNewPhotoDone` comes exactly once per template: true once the still is shown; false
// for a template that cannot be posed (no stage, a stage name under five characters, no stage camera,
// `roleCount` 0, no or an empty `roles`, a role whose pack, scenario or download fails). `roles` longer
// than `roleCount` pose only the first `roleCount`; shorter ones repeat from the start. `_unityNewPhotoSaveDone`
// carries the path once the file is written, "" when it could not be.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/StringMap.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphics.h"

namespace Tavimo::Characters {
class Character;
}
class NewPhotoBgControl;
class NewPhotoCharacterControl;

// Template JSON: {"templatePath": folder, "roleCount": n, "roles": [profile paths]}.
struct PhotoTemplate {
    std::string templatePath;
    int roleCount = 0;
    std::shared_ptr<std::vector<std::string>> roles;  // null when the JSON has none
    // Nothing for a text that is not a JSON object (or nests too deep); wrongly typed members stay unset.
    static std::optional<PhotoTemplate> Parse(const std::string& json);
};

enum class ImageType { NONE = 0, ALPHABACKGROUND = 1, BACKGROUND = 2, FRAME = 3 };
enum class HandleType { NONE = 0, BACKGROUND = 1, FRAME = 2, FILTER = 3 };

struct PhotoDress {
    std::string imagePath;
    int imageType = 0;
    bool isSetColor = false;
    static std::optional<PhotoDress> Parse(const std::string& json);
};

struct PhotoDressColor {
    std::string colorStr;  // colour text; "" means transparent
    int imageType = 0;
    static std::optional<PhotoDressColor> Parse(const std::string& json);
};

class NewPhotoComponent : public platform::Component {
public:
    platform::Event<bool> OnFilterHandleFinish;
    platform::Ref<platform::Camera> backGroundCamera;
    platform::Ref<platform::ui::Image> alphaBackgound, backGround, imgTemplate, frameBackground;
    std::shared_ptr<platform::ui::Sprite> alphaSprite, alphaBlackSprite;
    platform::Ref<platform::GameObject> characterRoot;
    bool isAlphaBg = true;

    const std::string& LastFilterName() const { return _lastFilterName; }
    void SetLastFilterName(const std::string& name) { _lastFilterName = name; }
    HandleType curHandType() const { return _curHandType; }
    const PhotoTemplate& photoTemplate() const { return _photoTemplate; }
    int loadRoleCount() const { return _loadRoleCount; }
    NewPhotoBgControl* bgControl() const { return _bgCtr.get(); }
    NewPhotoCharacterControl* characterControl() const { return _characterCtr.get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Host messages.
    void NativeSelectRole(const std::string& photoTemplateJson);
    void NativeSelectHandleType(const std::string& type);
    void NativeConfirmHandle();
    void NativeCancleHandle();
    void NativeSetPhotoDress(const std::string& photoDressJson);
    void NativeSetPhotoDressColor(const std::string& photoDressColorJson);
    void NativeShare(const std::string& path);
    void NativeChangeScreenSize(const std::string& text);

    void Init();
    void SelectPhotoBackGround(const std::string& resPath);
    void SelectPhotoFrame(const std::string& resPath);
    void SelectAlphaBackgroundColor(platform::Color color, bool isAlpha);
    void SelectFrameBackGroundColor(platform::Color color);
    void ChangeBackgroundSize(platform::ui::Image* img);
    void ChangeScreenSize();
    void SaveNewPhotoData(const std::string& savePhotoPath);
    bool CheckLoadRoleFinish() const { return _loadRoleCount >= _photoTemplate.roleCount; }
    void UnityLoadNewPhotoDone(bool isDone);
    void ChangeBgPanelSize(platform::ui::Image* bgRtf);
    static std::string UnityGetThemeStatus() { return "0"; }

    static void Register();

private:
    platform::Task GetNewPhoto(std::string savePhotoPath);
    platform::Task WaitPropAnimEnd();
    void LoadStage(std::function<void(bool)> handleLoadFinish);
    void LoadRoles();
    void AssembleRole(int pos, const std::string& rolePath);
    void UpdateRole(Tavimo::Characters::Character* character, std::shared_ptr<QFrame::StringMap> roleDic, int pos, std::string animName);
    void LoadRoleAnim(Tavimo::Characters::Character* character, int pos, const std::string& animName);
    void SetImgTemplateSprite();
    void ClearTemplate();
    // Answers the host once per template; later answers (and work of a template given up) are dropped.
    void Answer(bool isDone);
    bool Alive() const;

    platform::Ref<NewPhotoCharacterControl> _characterCtr;
    platform::Ref<NewPhotoBgControl> _bgCtr;
    PhotoTemplate _photoTemplate;
    std::string _animName;
    int _loadRoleCount = 0;
    std::shared_ptr<platform::ui::Sprite> _lastBgSprite, _lastFrameSprite;
    platform::Color _lastFrameColor = platform::Color::white();
    platform::Color _lastFrameSelectColor = platform::Color::white();
    platform::Color _lastAlphaBgColor{0, 0, 0, 0};
    HandleType _curHandType = HandleType::NONE;
    int _lastScreenWidth = 0, _lastScreenHeight = 0;
    std::string _lastFilterName;
    bool _bFrame = false;
    bool _answered = false;
    std::vector<platform::Ref<Tavimo::Characters::Character>> _roleAvatars;
    std::vector<std::shared_ptr<QFrame::StringMap>> _roleProfiles;
    std::vector<int> _roleDownloadCalls;  // download call per role position, 0 for none
    int _downloadFailedToken = -1;
};

class NewPhoto : public platform::Component {
public:
    std::shared_ptr<platform::GameObject> newPhotoPrefab;
    platform::Ref<NewPhotoComponent> newPhotoComponent;
    platform::Ref<platform::Component> mLastFilterComponet;
    std::string m_CurFilterName;

    void NativeSelectRoleFinish(const std::string& json);
    void AddEffectWithName(const std::string& name);
    void OnFileterHandleFinish(bool isConfirm);

    static void Register();

private:
    int filterToken_ = -1;
};
