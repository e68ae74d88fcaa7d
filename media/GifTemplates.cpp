/*
 * Prepares the two templates of a pair render so that recording can start on the left copy.
 * PreparePairTemplates reads the sexes from the rig, builds both template names from them and the
 * host's folder, loads both packs through LoadGifTemplate, then copies them and checks the parts a
 * recording needs. It reports by text, where an empty string means success, and fills its output
 * struct step by step, so a failed call leaves the values reached so far. The remaining helpers
 * look up an avatar or its animation player and hand out borrowed pointers.
 */
#include "media/GifTemplates.h"

#include <exception>

#include "assets/ResourceManager.h"
#include "avatar/AssembleDoubleCharacter.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/InitAssembleCharacter.h"
#include "avatar/OtherInitAssembleCharacter.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "media/CameraRecorder.h"
#include "media/GifHost.h"
#include "platform/Log.h"

namespace Tavimo::GIF {

Characters::Character* AvatarOn(const platform::Ref<platform::GameObject>& obj) {
    return obj ? obj->GetComponent<Characters::Character>() : nullptr;
}

Characters::CharacterAnimationPlayer* AnimationPlayerOf(Characters::Character* avatar) {
    if (!avatar) return nullptr;
    if (avatar->animationPlayer) return avatar->animationPlayer.get();
    return avatar->GetComponentInChildren<Characters::CharacterAnimationPlayer>(true);
}

using platform::GameObject;

// A load that throws ends as a log line and null, so callers have a single failure to test for.
std::shared_ptr<GameObject> LoadGifTemplate(const std::string& packPath, const std::string& assetName) {
    auto* rm = QFrame::ResourceManager::instance();
    if (!rm) return nullptr;
    try {
        return rm->LoadAsset<GameObject>(packPath, assetName);
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("GIF template ") + assetName + ": " + e.what());
        return nullptr;
    }
}

// The two sides carry different component types, InitAssembleCharacter here and
// OtherInitAssembleCharacter on the right, so one function cannot serve both by swapping the
// object.
std::string LeftSexName(const Characters::AssembleDoubleCharacter& rig) {
    auto* init = rig.selfObj ? rig.selfObj->GetComponent<Characters::InitAssembleCharacter>() : nullptr;
    return Resources::ToString(init ? init->MysSex : Resources::Sex::female);
}

std::string RightSexName(const Characters::AssembleDoubleCharacter& rig) {
    auto* init = rig.otherObj ? rig.otherObj->GetComponent<Characters::OtherInitAssembleCharacter>() : nullptr;
    return Resources::ToString(init ? init->MysSex : Resources::Sex::female);
}

std::string PreparePairTemplates(GameObject& rig, bool square1024, PairTemplates& out) {
    Help::DebugLog("两个人都组装完毕");
    auto* assembler = rig.GetComponent<Characters::AssembleDoubleCharacter>();
    const std::string left = assembler ? LeftSexName(*assembler) : "female";
    const std::string right = assembler ? RightSexName(*assembler) : "female";
    // For a folder ending in "/hug" with a female user and a male friend, the names become
    // "l_female_hug" and "r_male_hug".
    const std::string folderOfPacks = HomeNative::_getCurrentGifBundlePath();
    out.currGifName = LastPathSegment(folderOfPacks);
    out.selfGifName = "l_" + left + "_" + out.currGifName;
    out.otherGifName = "r_" + right + "_" + out.currGifName;
    // Besides building the path, each call refreshes the output settings, so the second call's
    // answers are the ones that stay. A setting that is not a whole number arrives as -1 and
    // replaces the struct's default.
    auto packPath = [&](const std::string& name) {
        const std::string path = HomeNative::_getCurrentGifBundlePath() + "/" + name;
        Help::DebugLog("gifBundleName  PTATH===" + path);
        out.folder = HomeNative::_getCurrentRenderGifSaveFolder();
        out.frameRate = ParseWholeNumber(HomeNative::_getCurrentGifFrameRate());
        out.width = ParseWholeNumber(HomeNative::_getCurrentGifFrameWidth());
        out.height = ParseWholeNumber(HomeNative::_getCurrentGifFrameHeight());
        if (square1024) out.width = out.height = 1024;
        return path;
    };
    const std::string selfPath = packPath(out.selfGifName);
    const std::string otherPath = packPath(out.otherGifName);
    auto selfTpl = LoadGifTemplate(selfPath, out.selfGifName);
    auto otherTpl = LoadGifTemplate(otherPath, out.otherGifName);
    // Both templates are tested before either is copied, so this failure adds no objects to the
    // scene.
    if (!selfTpl || !otherTpl) return "MargeDoubleGifFromNative selfBundle==null||otherBundle==null";

    out.selfGo = platform::Instantiate(selfTpl.get());
    out.otherGo = platform::Instantiate(otherTpl.get());
    out.otherGo->SetActive(false);
    // From here on the rig is part of the left copy's hierarchy, also when one of the checks below
    // fails.
    rig.transform().SetParent(&out.selfGo->transform(), false);
    out.self = out.selfGo->GetComponent<Resources::GifScenario>();
    out.other = out.otherGo->GetComponent<Resources::GifScenario>();
    if (!out.self || !out.other) {
        Help::DebugLog("DoubleGifGenerator----------Get scenario failed, asset ID : " + out.selfGifName);
        return "MargeDoubleGifFromNative mRecordingScenario == null||otherRecordinGifScenario ==null";
    }
    // Only the left camera is checked because it films both avatars.
    if (!out.self->recordCamera) {
        Help::DebugLog("DoubleGifGenerator----------Get scenario failed, asset ID : " + out.selfGifName);
        return "MargeDoubleGifFromNative mRecordingScenario.recordCamera == null";
    }
    if (!out.self->recordCamera->gameObject()->GetComponent<CameraRecorder>()) {
        Help::DebugLog("DoubleGifGenerator---------Camera recorder is missing! Scenario : " + out.selfGifName);
        return "MargeDoubleGifFromNative cameraRecorder == null";
    }
    return "";
}

}  // namespace Tavimo::GIF
