#pragma once
// Builds the pair of a two-avatar render once: fetches the friend's missing packs, builds the user's avatar
// on the left mount, then the friend's on the right mount, then calls the caller back. While the friend's
// avatar exists further calls are refused (logged, no callback). The developer key K marks the user's
// avatar as changed.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/StringMap.h"
#include "platform/Object.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Pack.h"

namespace Tavimo::Characters {

class AssembleDoubleCharacter : public platform::Component {
public:
    static constexpr int FRAME_RATE = 15;
    static constexpr int TEXTURE_WIDTH = 450;
    static constexpr int TEXTURE_HEIGHT = 450;

    std::shared_ptr<platform::GameObject> selfPrefab_boy, selfPrefab_girl;
    std::shared_ptr<platform::GameObject> otherPrefab_boy, otherPrefab_girl;
    platform::Ref<platform::Transform> L_Character, R_Character;
    platform::Ref<platform::GameObject> selfObj, otherObj;
    QFrame::StringMap otherCharacrDictionary;
    QFrame::StringMap selfJsonDictionary;
    std::vector<std::map<std::string, std::shared_ptr<platform::AssetPack>>> assetBundleslist;  // not used
    float DownLoadProgess = 0, DownLoadCout = 0, DownLoadAbCount = 0;                        // not used
    platform::Ref<platform::GameObject> testPrefabGameObject;                                  // not used
    std::function<void()> mAssembleDoubleCreaterEnd;
    std::string currGifName, currSaveGifFolder;  // not used

    void Start() override;
    void Update() override;

    // json: the path of the friend's profile file.
    void initOtherCharacter(const std::string& json, std::function<void()> handerAssembleDoubleAction);
    void HanderOtherAssetBundleDownLoad(const QFrame::StringMap& otherDictionary);
    void CreateOtherUser(const QFrame::StringMap& otherDictionary);
    void InitSelfCharacter(const QFrame::StringMap& selfDictionary);
    void HanderAssembleSelfAction();
    void HanderAssembleOtherAction();

    static void Register();

private:
    bool selfTaken_ = false;
};

}  // namespace Tavimo::Characters
