#pragma once
// CharacterManager: makes avatar copies from its six templates (normal, photo-booth and memoji looks of
// each sex), keeps the ones a caller adds, and assembles an avatar from any profile dictionary through the
// avatar's own AssembleCharacter (fetching missing packs first when asked).
//
// AssembleCharacter: the direct loader of such avatars. For each part of its sex the profile names it finds
// the pack through the asset search paths, loads the asset itself and hands it to the updater at the part's
// position of featureUpdaters (templates of this loader keep their updaters in part order). Missing files
// and assets count as done, so the callback always comes once per start; a profile naming no part of the
// loader's sex calls back on the next frame. Starting again cancels the loads still running.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "avatar/AvatarRecords.h"
#include "frame/Singletons.h"
#include "frame/StringMap.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Material.h"

namespace Tavimo::Characters {

class Character;
struct SkinObject;

class AssembleCharacter : public platform::Component {
public:
    using Done = std::function<void(Character*)>;

    platform::Ref<Character> character;
    std::shared_ptr<platform::Material> BodyMaterial;
    platform::Ref<platform::GameObject> BodyGameObject, LegGameObject;
    // The sex whose keys are read: template data; a component added at run time takes its avatar's sex.
    Resources::Sex _sex = Resources::Sex::female;
    int _assetUpdateCount = 0;

    void Awake() override;
    void StartAssetmbleCharacter(const QFrame::StringMap* characterDic, Done handAssetmbleCharacter);
    platform::Task StartLoadAsset(Resources::AssetType assetType, std::string abName, std::string assetName,
                                  platform::Color color, Done handAssetmbleCharacter);
    void UpdateCharacter(Resources::AssetType assetType, const SkinObject& skinObj, const platform::Color& color,
                         const Done& handAssetmbleCharacter);

    static void Register();

private:
    platform::Task CallBackNextFrame(Done done);
    void LoadEnded(const Done& done);
};

class CharacterManager : public Utils::MonoSingleton<CharacterManager> {
public:
    using Done = std::function<void(Character*)>;

    std::shared_ptr<platform::GameObject> maleTemplatePrefab, femaleTemplatePrefab;
    std::shared_ptr<platform::GameObject> photoMaleTemplatePrefab, photoFemaleTemplatePrefab;
    std::shared_ptr<platform::GameObject> memojiFemaleTemplatePrefab, memojiMaleTemplatePrefab;

    Character* CreateCharacter(Resources::Sex sex);
    Character* CreateNewCharacter(Resources::Sex sex) { return CreateCharacter(sex); }
    Character* CreatePhotoBoothCharacter(Resources::Sex sex);
    Character* CreateMemojiCharacter(Resources::Sex sex);

    void AddCharacter(Character* character);
    void RemoveCharacter(Character* character);
    // Hides and destroys every listed avatar still alive; the list keeps its (now destroyed) entries.
    void ClearCharacters();
    const std::vector<platform::Ref<Character>>* characters() const { return _characterLst.get(); }

    void RePlayCharacterAnim(Character* character);
    void StopCharacterAnim(Character* character);

    void AssembleCharacter(Character* character, const QFrame::StringMap* roleDic, bool isNeedDownLoad, Done handAssembleCharacter);
    void StartAssembleCharacter(Character* character, const QFrame::StringMap& roleDic, Done handAssembleCharacter);
    void OnDownloadComplete(const QFrame::StringMap& characterDic);
    void OnAssetmbleCharacterComplete(Character*) {}

    // Character descriptions: read and checked, but no part of one reaches the avatar.
    void AssembleCharacter(const std::string& characterjsonPath, CharacterType characterType, Done handAssembleCharacterFinish);
    void AssembleCharacter(Character* character, std::shared_ptr<CharacterData> characterData, Done handAssembleCharacterFinish);
    void AssembleMojiCharacter(Character* character, std::shared_ptr<CharacterData> characterData, Done handAssembleCharacterFinish);

    static void Register();

private:
    Character* CopyOf(const std::shared_ptr<platform::GameObject>& tpl, Resources::Sex sex);
    platform::Task AssembleFromFile(std::string characterjsonPath, CharacterType characterType, Done done);
    platform::Task UpdateCharacterFeature(platform::Ref<Character> character, std::shared_ptr<CharacterData> characterData,
                                          Done done);

    std::unique_ptr<std::vector<platform::Ref<Character>>> _characterLst;
};

}  // namespace Tavimo::Characters
