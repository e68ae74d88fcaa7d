/*
 * Clones avatars from template prefabs, keeps a list of them, and dresses an avatar from a map of
 * profile values. The manager finds or adds a loader component on the avatar and hands it the map,
 * after a download if one is asked for. The loader starts one coroutine per part and counts those
 * outstanding; each load passes its result to the part's updater, and the last to end calls the
 * done callback. A second route takes a JSON description instead: it reads the description, waits
 * two frames and calls back without changing any part.
 */
#include "avatar/CharacterManager.h"

#include "assets/AssetUtils.h"
#include "assets/DownLoadOtherCharaterBundles.h"
#include "avatar/Character.h"
#include "avatar/FeatureUpdater.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/Json.h"
#include "frame/Path.h"
#include "frame/SystemExtensions.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/assets/Renderers.h"

namespace Tavimo::Characters {

using Resources::AssetType;
using Resources::Sex;

namespace {

// With start position 0, rfind can match only at index 0, so this is a prefix test; "https" values
// pass it too.
bool StartsWithHttp(const std::string& s) { return s.rfind("http", 0) == 0; }

// The asset name of a profile value: its last comma-separated element for an item value.
std::string AssetNameOf(const std::string& value) {
    // A plain value such as "hat01" is the asset name itself and comes back whole, commas
    // included. An item value ending in ",hat01" gives "hat01".
    if (!StartsWithHttp(value)) return value;
    const auto comma = value.rfind(',');
    return comma == std::string::npos ? value : value.substr(comma + 1);
}

// What the updater of a part takes: an object template, a texture or an eye data asset.
SkinObject LoadSkin(AssetType type, const std::string& file, const std::string& asset) {
    // Only the member that fits the part's type is filled. StartLoadAsset checks the result with
    // empty() and then leaves the part as it was.
    SkinObject skin;
    switch (type) {
        case AssetType::mouth:
        case AssetType::beard:
        case AssetType::eyelash: skin.asset = PartLoads::Texture(file, asset); break;
        case AssetType::eyeshape: skin.eyeShape = PartLoads::EyeShape(file, asset); break;
        case AssetType::eyemakeup: skin.eyeMakeup = PartLoads::EyeMakeup(file, asset); break;
        default: skin.object = PartLoads::Template(file, asset); break;
    }
    return skin;
}

}  // namespace

// ---- the direct loader

void AssembleCharacter::Awake() {
    // Without a material to copy, the body and leg renderers keep the ones they have.
    if (!BodyMaterial) return;
    // Body and legs share one material of their own.
    auto own = std::make_shared<platform::Material>(*BodyMaterial);
    // Both renderers get the same instance, so a texture or tint set on it shows on body and legs
    // together. A missing object or renderer is skipped.
    for (platform::GameObject* g : {BodyGameObject.get(), LegGameObject.get()})
        if (g)
            if (auto* r = g->GetComponent<platform::Renderer>()) r->SetSharedMaterial(own);
}

// Starts a fresh run over the profile and cancels any run still going; a cancelled run's done is
// not called. The map is read completely before this returns and the coroutines get copies, so the
// caller need not keep it alive.
void AssembleCharacter::StartAssetmbleCharacter(const QFrame::StringMap* characterDic, Done done) {
    // Must come before the counter is reset: a leftover load of the earlier run would otherwise
    // lower the new run's count and bring its done too early.
    StopAllCoroutines();
    if (!characterDic || characterDic->empty()) {
        platform::Log::Error("AssembleCharacter::StartAssetmbleCharacter characterDic is empty ");
        // Here done runs inside this call, whereas on the other paths it comes at least one frame
        // later.
        if (done) done(character.get());
        return;
    }
    platform::Log::Warning("AssetmbleCharacter::Start => " + SystemExtensions::MapToString(*characterDic));
    _assetUpdateCount = 0;
    const std::string sex = Resources::ToString(_sex);
    for (AssetType member : Resources::kAllAssetTypes) {
        // Skin colour has nothing to load. It is read below as the colour of the head and eye
        // shape.
        if (member == AssetType::skincolor) continue;
        const std::string key = sex + Resources::ToString(member);
        const std::string value = characterDic->get(key);
        if (value.empty()) continue;

        // For most parts the colour key is the part's key plus "color"; head and eye shape both
        // follow the skin colour entry of the same sex.
        const std::string colorKey =
            member == AssetType::head || member == AssetType::eyeshape ? sex + "skincolor" : key + "color";
        platform::Color color;
        // Three cases: no colour entry takes the default for that key, an entry with empty text
        // gives all-zero colour and alpha, and other text is parsed.
        if (!characterDic->contains(colorKey)) color = Help::GetDefaultColorWithType(colorKey, _sex);
        else if (characterDic->get(colorKey).empty()) color = {0, 0, 0, 0};
        else color = Help::StringTOColol(characterDic->get(colorKey));

        const std::string assetName = AssetNameOf(value);
        const std::string path = QFrame::AssetUtils::FindFile(Help::GetFilmBundleName(value));
        Help::DebugLog("StartAssetmbleCharacter abName => " + Resources::ToString(member) + " " + path);
        // Skipped before the counter goes up, so a part whose file is absent does not hold back
        // done.
        if (path.empty()) {
            platform::Log::Warning("资源ab路径不存在 " + value);
            continue;
        }
        if (member != AssetType::suit) {
            // Counted before the coroutine starts. Each load waits a frame first, so none can end
            // before this loop has counted them all: with three parts the count reaches 3, then
            // falls 2, 1, 0, and done is called once.
            ++_assetUpdateCount;
            StartCoroutine(StartLoadAsset(member, path, assetName, color, done));
            continue;
        }
        // A suit folder, walked in its listing order: the body texture sets the skin colour that the
        // garments after it take.
        const Help::Dictionary files = Help::GetfilePathWithRootFilePath(path);
        // The colour is passed by value when each garment starts. A garment listed before the body
        // texture therefore takes the suit's own colour, and one listed after it takes the skin
        // colour.
        for (const auto& [role, file] : files) {
            if (role == "bodyTX") {
                Character* c = character.get();
                auto body = c ? Help::GetMaterialWithShaderName(c->gameObject(), "Tavemo/Body") : nullptr;
                Help::DebugLog("abName => " + value + " textureName => " + file);
                if (body) {
                    // An unreadable image costs only the texture: the tint below is still set and
                    // the garments still load.
                    try {
                        body->SetMainTexture(Help::LoadExistsImageWithPath(QFrame::Path::GetCombinePath(path, file)));
                    } catch (const std::exception& e) {
                        platform::Log::Error(std::string("AssembleCharacter suit body texture unreadable: ") + e.what());
                    }
                }
                color = Help::GetDefaultColorWithType(sex + "skincolor", _sex);
                if (body) body->SetMainColor({color.r, color.g, color.b, color.a});
                platform::Resources::UnloadUnusedAssets();
                continue;
            }
            // Roles other than these three are passed over uncounted. Each garment counts as a
            // load of its own, so a suit with top, bottom and shoes adds 3.
            AssetType garment;
            if (role == "bottoms") garment = AssetType::bottom;
            else if (role == "shoes") garment = AssetType::shoe;
            else if (role == "tops") garment = AssetType::top;
            else continue;
            const std::string garmentPath = QFrame::Path::GetCombinePath(path, file);
            if (garmentPath.empty()) continue;
            ++_assetUpdateCount;
            StartCoroutine(StartLoadAsset(garment, garmentPath, file, color, done));
        }
    }
    // Nothing of this sex to load: the caller still hears, on the next frame.
    if (_assetUpdateCount == 0) StartCoroutine(CallBackNextFrame(done));
}

// Keeps the callback asynchronous when nothing was started, so done never runs before
// StartAssetmbleCharacter has returned.
platform::Task AssembleCharacter::CallBackNextFrame(Done done) {
    co_await platform::WaitFrame{};
    if (_assetUpdateCount == 0 && done) done(character.get());
}

// The strings, colour and callback are taken by value because the coroutine resumes after the
// caller's locals are gone. Both ways out reach LoadEnded once, directly or through
// UpdateCharacter, which the count depends on.
platform::Task AssembleCharacter::StartLoadAsset(AssetType assetType, std::string abName, std::string assetName,
                                                 platform::Color color, Done done) {
    co_await platform::WaitFrame{};
    const SkinObject skin = LoadSkin(assetType, abName, assetName);
    // A load that yields nothing still counts as ended, so one bad asset does not keep done from
    // coming.
    if (skin.empty()) {
        LoadEnded(done);
        co_return;
    }
    UpdateCharacter(assetType, skin, color, done);
}

void AssembleCharacter::LoadEnded(const Done& done) {
    --_assetUpdateCount;
    if (_assetUpdateCount == 0 && done) done(character.get());
}

void AssembleCharacter::UpdateCharacter(AssetType assetType, const SkinObject& skinObj, const platform::Color& color,
                                        const Done& done) {
    // If the avatar is gone the skin is dropped, but the load is still counted down and done then
    // receives null.
    if (Character* c = character.get()) {
        // The enum value is the index into featureUpdaters, so the order of AssetType and the
        // order of the updaters must stay in step. A type beyond the list or an empty slot is
        // ignored.
        const auto slot = static_cast<std::size_t>(assetType);
        if (slot < c->featureUpdaters.size())
            if (FeatureUpdater* u = c->featureUpdaters[slot].get()) u->UpdateSkin(skinObj, color);
    }
    LoadEnded(done);
}

void AssembleCharacter::Register() {
    // The quoted names are separate from the C++ members: renaming a member does not change the
    // name it is registered under.
    platform::TypeRegistry::Register<AssembleCharacter>("AssembleCharacter")
        .Field("character", &AssembleCharacter::character)
        .Field("BodyMaterial", &AssembleCharacter::BodyMaterial)
        .Field("BodyGameObject", &AssembleCharacter::BodyGameObject)
        .Field("LegGameObject", &AssembleCharacter::LegGameObject)
        .Field("_sex", &AssembleCharacter::_sex)
        .Field("_assetUpdateCount", &AssembleCharacter::_assetUpdateCount);
}

// ---- the manager

Character* CharacterManager::CopyOf(const std::shared_ptr<platform::GameObject>& tpl, Sex sex) {
    // A null template and a prefab without a Character component end the same way, with an error
    // and null.
    platform::GameObject* copy = tpl ? platform::Instantiate(tpl.get()) : nullptr;
    Character* c = copy ? copy->GetComponent<Character>() : nullptr;
    if (!c) {
        platform::Log::Error("CharacterManager::CreateCharacter characterGo is error");
        // The clone already exists at this point, so it is destroyed here rather than left behind
        // without an owner.
        if (copy) platform::Destroy(copy);
        return nullptr;
    }
    // StartAssembleCharacter reads this sex when it has to add a loader, and the loader builds its
    // profile keys from it.
    c->CharacterSex = sex;
    return c;
}

// Any sex other than male gets the female template, as in the two variants below. The new avatar
// is not listed; the caller does that with AddCharacter.
Character* CharacterManager::CreateCharacter(Sex sex) {
    return CopyOf(sex == Sex::male ? maleTemplatePrefab : femaleTemplatePrefab, sex);
}

Character* CharacterManager::CreatePhotoBoothCharacter(Sex sex) {
    return CopyOf(sex == Sex::male ? photoMaleTemplatePrefab : photoFemaleTemplatePrefab, sex);
}

Character* CharacterManager::CreateMemojiCharacter(Sex sex) {
    return CopyOf(sex == Sex::male ? memojiMaleTemplatePrefab : memojiFemaleTemplatePrefab, sex);
}

void CharacterManager::AddCharacter(Character* character) {
    if (!_characterLst) _characterLst = std::make_unique<std::vector<platform::Ref<Character>>>();
    // There is no duplicate check: an avatar added twice has two entries, and RemoveCharacter
    // erases both.
    _characterLst->push_back(character);
}

void CharacterManager::RemoveCharacter(Character* character) {
    if (!_characterLst) return;
    // Only the entry goes; the avatar itself is not destroyed. A null argument erases the entries
    // whose reference gives null.
    std::erase_if(*_characterLst, [&](const platform::Ref<Character>& r) { return r.get() == character; });
}

void CharacterManager::ClearCharacters() {
    if (!_characterLst) return;
    for (auto& ref : *_characterLst) {
        Character* c = ref.get();
        if (!c) continue;
        // Hides the avatar at once, whenever the destruction itself takes effect. The entries stay
        // in the list, and null ones are skipped on a later call.
        c->gameObject()->SetActive(false);
        platform::Destroy(c->gameObject());
    }
}

void CharacterManager::RePlayCharacterAnim(Character* character) {
    if (auto* p = character ? character->animationPlayer.get() : nullptr) p->RePlay();
}

void CharacterManager::StopCharacterAnim(Character* character) {
    if (auto* p = character ? character->animationPlayer.get() : nullptr) p->Stop();
}

void CharacterManager::AssembleCharacter(Character* character, const QFrame::StringMap* roleDic, bool isNeedDownLoad,
                                         Done done) {
    Help::DebugLog(std::string("friendConfig AssembleCharacter") + (isNeedDownLoad ? "True" : "False"));
    // With no profile the avatar is handed back unchanged, and done runs before this returns.
    if (!roleDic || roleDic->empty()) {
        if (done) done(character);
        return;
    }
    if (!isNeedDownLoad) {
        StartAssembleCharacter(character, *roleDic, std::move(done));
        return;
    }
    // The callback uses its own copy of the profile; the downloader's argument is another caller's.
    DownLoadOtherCharaterBundles::instance().DownLoadOrCopyAssetBundle(
        *roleDic, [self = platform::Ref<CharacterManager>(this), target = platform::Ref<Character>(character),
                   profile = *roleDic, done](const QFrame::StringMap&) {
            // The download can outlast the manager or the avatar, so both are held as references
            // and looked up again here. If either is gone, done is not called.
            CharacterManager* s = self.get();
            Character* c = target.get();
            if (!s || !c) {
                platform::Log::Error("CharacterManager::AssembleCharacter the avatar is gone after its download");
                return;
            }
            s->StartAssembleCharacter(c, profile, done);
        });
}

void CharacterManager::StartAssembleCharacter(Character* character, const QFrame::StringMap& roleDic, Done done) {
    if (!character) return;
    // A loader already on the avatar is reused with its own character and sex; those are filled in
    // only for one added here.
    auto* loader = character->GetComponent<Tavimo::Characters::AssembleCharacter>();
    if (!loader) {
        loader = character->gameObject()->AddComponent<Tavimo::Characters::AssembleCharacter>();
        loader->character = character;
        loader->_sex = character->CharacterSex;  // added at run time: the avatar's own sex
    }
    loader->StartAssetmbleCharacter(&roleDic, std::move(done));
    // Set right after the loads are started, so the hair shows or hides before the new parts
    // arrive.
    if (auto* hair = character->characterHair.get()) hair->SetActive(!Help::shouldHideHair(roleDic));
}

void CharacterManager::OnDownloadComplete(const QFrame::StringMap&) {
    Character* c = CreateCharacter(Sex::female);
    if (!c) return;
    AddCharacter(c);
    // The loader is attached but not started; a later AssembleCharacter call with a profile finds
    // it and runs it.
    auto* loader = c->gameObject()->AddComponent<Tavimo::Characters::AssembleCharacter>();
    loader->character = c;
    loader->_sex = c->CharacterSex;
}

void CharacterManager::AssembleCharacter(const std::string& characterjsonPath, CharacterType characterType, Done done) {
    StartCoroutine(AssembleFromFile(characterjsonPath, characterType, std::move(done)));
}

void CharacterManager::AssembleCharacter(Character* character, std::shared_ptr<CharacterData> characterData, Done done) {
    StartCoroutine(UpdateCharacterFeature(character, std::move(characterData), std::move(done)));
}

void CharacterManager::AssembleMojiCharacter(Character* character, std::shared_ptr<CharacterData> characterData, Done done) {
    StartCoroutine(UpdateCharacterFeature(character, std::move(characterData), std::move(done)));
}

// Reads and parses the file, creates the avatar the type asks for and passes it on. Each failure
// logs and ends here without calling done, so a caller must not wait on done alone.
platform::Task CharacterManager::AssembleFromFile(std::string characterjsonPath, CharacterType characterType, Done done) {
    if (characterjsonPath.empty()) {
        platform::Log::Error("CharacterManager::AssembleCharacter param characterjsonPath error");
        co_return;
    }
    const std::string text = Utils::FileUtility::ReadText(characterjsonPath);
    if (text.empty()) {
        platform::Log::Error("CharacterManager::AssembleCharacter characterJsonStr is empty");
        co_return;
    }
    Help::DebugLog("CharacterManager::AssembleCharacter jsonStr => " + text);
    std::shared_ptr<CharacterData> data;
    try {
        data = std::make_shared<CharacterData>(QFrame::Json::ToObject<CharacterData>(text));
    } catch (const std::exception&) {
        platform::Log::Error("CharacterManager::AssembleCharacter parse error");
        co_return;
    }
    const Sex sex = data->isMale() ? Sex::male : Sex::female;
    Character* c = nullptr;
    switch (characterType) {
        case CharacterType::Memoji: c = CreateMemojiCharacter(sex); break;
        case CharacterType::Split: c = CreatePhotoBoothCharacter(sex); break;
        case CharacterType::NoSplit: c = CreateNewCharacter(sex); break;
        // An unlisted type leaves the avatar null, which the check below reports.
        default: break;
    }
    if (!c) {
        platform::Log::Error("CharacterManager::AssembleCharacter Create Character is null");
        co_return;
    }
    // Parks the new avatar far from the origin. Nothing later in this route moves it back, so
    // whoever receives it through done has to place it.
    c->transform()->SetLocalPosition({10000, 10000, 10000});
    StartCoroutine(UpdateCharacterFeature(c, data, std::move(done)));
}

platform::Task CharacterManager::UpdateCharacterFeature(platform::Ref<Character> character,
                                                        std::shared_ptr<CharacterData> characterData, Done done) {
    co_await platform::WaitFrame{};
    // Checked after the wait, since the avatar may have been destroyed in that frame. This and the
    // two checks below end without calling done.
    if (!character) {
        platform::Log::Error("updateCharacterFeature param character is null");
        co_return;
    }
    if (!characterData) {
        platform::Log::Error("updateCharacterFeature param characterData is null");
        co_return;
    }
    if (characterData->feature.empty()) {
        platform::Log::Error("updateCharacterFeature featureDataLst is null");
        co_return;
    }
    // The description is read but none of its features is applied.
    (void)characterData->ToMap();
    if (!done) co_return;
    // A second wait, so done comes two frames after the start. The avatar is looked up again
    // afterwards and may be null by then.
    co_await platform::WaitFrame{};
    done(character.get());
}

void CharacterManager::Register() {
    platform::TypeRegistry::Register<CharacterManager>("CharacterManager")
        .Field("permanent", &CharacterManager::permanent)
        .Field("maleTemplatePrefab", &CharacterManager::maleTemplatePrefab)
        .Field("femaleTemplatePrefab", &CharacterManager::femaleTemplatePrefab)
        .Field("photoMaleTemplatePrefab", &CharacterManager::photoMaleTemplatePrefab)
        .Field("photoFemaleTemplatePrefab", &CharacterManager::photoFemaleTemplatePrefab)
        .Field("memojiFemaleTemplatePrefab", &CharacterManager::memojiFemaleTemplatePrefab)
        .Field("memojiMaleTemplatePrefab", &CharacterManager::memojiMaleTemplatePrefab);
}

}  // namespace Tavimo::Characters
