/*
 * Assembles two avatars one after the other: the user's under L_Character, then the friend's under
 * R_Character. initOtherCharacter starts a chain in which each stage runs from the callback of the
 * one before: the download for the friend, the user's avatar, the friend's avatar, and last the
 * caller's handler. otherCharacrDictionary holds the friend's profile while the user's avatar is
 * assembled, and a set otherObj stops a second friend from being made.
 */
#include "avatar/AssembleDoubleCharacter.h"

#include "assets/DownLoadOtherCharaterBundles.h"
#include "avatar/InitAssembleCharacter.h"
#include "avatar/OtherInitAssembleCharacter.h"
#include "frame/Help.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace Tavimo::Characters {

namespace {

// A missing template gives null, which both callers report through the same error as a copy
// without the needed component. Without a mount the copy is left where Instantiate put it.
platform::GameObject* CopyOnto(const std::shared_ptr<platform::GameObject>& tpl, platform::Transform* mount) {
    if (!tpl) return nullptr;
    platform::GameObject* copy = platform::Instantiate(tpl.get());
    if (copy && mount) copy->transform().SetParent(mount, false);
    return copy;
}

}  // namespace

void AssembleDoubleCharacter::Start() { assetBundleslist.clear(); }

void AssembleDoubleCharacter::Update() {
    if (platform::Input::GetKeyDown(platform::KeyCode::K)) platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 1);
}

void AssembleDoubleCharacter::initOtherCharacter(const std::string& json, std::function<void()> handerAssembleDoubleAction) {
    // The handler is replaced before the otherObj test, so a call made while the friend is still
    // being assembled starts no download, yet its handler is the one called at the end.
    mAssembleDoubleCreaterEnd = std::move(handerAssembleDoubleAction);
    if (otherObj) {
        Help::DebugLog("滚回去！");
        return;
    }
    // The Ref guards against this component being destroyed during the download; the callback then
    // does nothing. The two assembly callbacks below do the same.
    DownLoadOtherCharaterBundles::instance().DownLoadOtherWithJson(
        json, [self = platform::Ref<AssembleDoubleCharacter>(this)](const QFrame::StringMap& profile) {
            if (auto* s = self.get()) s->HanderOtherAssetBundleDownLoad(profile);
        });
}

void AssembleDoubleCharacter::HanderOtherAssetBundleDownLoad(const QFrame::StringMap& otherDictionary) {
    CreateOtherUser(otherDictionary);
}

void AssembleDoubleCharacter::CreateOtherUser(const QFrame::StringMap& otherDictionary) {
    otherCharacrDictionary = otherDictionary;
    // The user's own profile is read once per component. Later calls reuse it, even if the saved
    // profile has changed since.
    if (!selfTaken_) {
        selfJsonDictionary = Help::JsonSelfCheck();
        selfTaken_ = true;
    }
    InitSelfCharacter(selfJsonDictionary);
}

void AssembleDoubleCharacter::InitSelfCharacter(const QFrame::StringMap& selfDictionary) {
    // Only the presence of the key counts, not its value: a profile holding "femalehead" with any
    // text picks the girl template, and one without the key picks the boy. The friend's template
    // is chosen the same way.
    const auto& tpl = selfDictionary.contains("femalehead") ? selfPrefab_girl : selfPrefab_boy;
    platform::GameObject* copy = CopyOnto(tpl, L_Character.get());
    selfObj = copy;
    auto* init = copy ? copy->GetComponent<InitAssembleCharacter>() : nullptr;
    if (!init) {
        platform::Log::Error("AssembleDoubleCharacter the user's template has no InitAssembleCharacter");
        return;
    }
    init->StartAssembleSelfCharacter([self = platform::Ref<AssembleDoubleCharacter>(this)] {
        if (auto* s = self.get()) s->HanderAssembleSelfAction();
    });
}

void AssembleDoubleCharacter::HanderAssembleSelfAction() {
    if (otherObj) return;  // the user's avatar was assembled again; the pair stands
    const auto& tpl = otherCharacrDictionary.contains("femalehead") ? otherPrefab_girl : otherPrefab_boy;
    platform::GameObject* copy = CopyOnto(tpl, R_Character.get());
    // Set before assembly starts, so if the user's avatar reports again in the meantime,
    // HanderAssembleSelfAction returns early and makes no second friend.
    otherObj = copy;
    auto* init = copy ? copy->GetComponent<OtherInitAssembleCharacter>() : nullptr;
    if (!init) {
        platform::Log::Error("AssembleDoubleCharacter the friend's template has no OtherInitAssembleCharacter");
        return;
    }
    init->StartAssembleOtherCharater(otherCharacrDictionary, [self = platform::Ref<AssembleDoubleCharacter>(this)] {
        if (auto* s = self.get()) s->HanderAssembleOtherAction();
    });
}

void AssembleDoubleCharacter::HanderAssembleOtherAction() {
    if (mAssembleDoubleCreaterEnd) {
        // Calls a copy because the handler may itself call initOtherCharacter, which assigns the
        // member; running the member directly would replace the function while it executes. The
        // member is not cleared, so the handler runs again if the friend's assembly reports again.
        auto callback = mAssembleDoubleCreaterEnd;
        callback();
    }
}

void AssembleDoubleCharacter::Register() {
    platform::TypeRegistry::Register<AssembleDoubleCharacter>("AssembleDoubleCharacter")
        .Field("selfPrefab_boy", &AssembleDoubleCharacter::selfPrefab_boy)
        .Field("selfPrefab_girl", &AssembleDoubleCharacter::selfPrefab_girl)
        .Field("otherPrefab_boy", &AssembleDoubleCharacter::otherPrefab_boy)
        .Field("otherPrefab_girl", &AssembleDoubleCharacter::otherPrefab_girl)
        .Field("L_Character", &AssembleDoubleCharacter::L_Character)
        .Field("R_Character", &AssembleDoubleCharacter::R_Character)
        .Field("selfObj", &AssembleDoubleCharacter::selfObj)
        .Field("otherObj", &AssembleDoubleCharacter::otherObj)
        .Field("testPrefabGameObject", &AssembleDoubleCharacter::testPrefabGameObject);
}

}  // namespace Tavimo::Characters
