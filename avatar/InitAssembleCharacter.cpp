/*
 * Reads the saved parts from the settings, starts one coroutine per part and counts them in
 * mAssembleCount. Each finished part comes back through HanderAssembleCharacterItemBack, which
 * counts down and calls AssemblyEnded at zero. When there is nothing to start, CallBackWhenIdle
 * reaches the same end a frame later. idleGeneration_ makes sure that an idle call overtaken by a
 * newer one, or by a real end, does nothing.
 */
#include "avatar/InitAssembleCharacter.h"

#include "assets/TavimoInterface.h"
#include "avatar/Character.h"
#include "avatar/PartAssembly.h"
#include "frame/Help.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace Tavimo::Characters {

using Resources::AssetType;
using Resources::Sex;

void InitAssembleCharacter::StartAssembleSelfCharacter(std::function<void()> handerAssembleSelfAction) {
    if (handerAssembleSelfAction) mAssembleCreaterEnd = std::move(handerAssembleSelfAction);
    characterDictionary = Help::JsonSelfCheck();

    // The flag works once: it is reset here, so the next start reads the saved profile again.
    if (platform::Settings::GetString(Help::IS_FORM_SEX) == "1") {
        // Straight from the sex selection: start from that sex's defaults, whatever the file holds.
        platform::Settings::SetString(Help::IS_FORM_SEX, "0");
        const bool male = MysSex == Sex::male;
        characterDictionary = male ? Help::getDefaultMaleDict() : Help::getDefaultFemaleDict();
        platform::Settings::SetString(TavimoInterface::CURRENTUSERSEX, male ? "male" : "female");
    }

    if (!characterDictionary.empty()) {
        // A profile counts as male unless it has the key "femalehead". Only a profile of this
        // template's sex is copied into the settings; a male one on a female template leaves the
        // stored female parts as they are.
        Sex profileSex = Sex::male;
        if (characterDictionary.contains("femalehead")) {
            profileSex = Sex::female;
            platform::Settings::SetString(TavimoInterface::CURRENTUSERSEX, "female");
        }
        if (profileSex == MysSex)
            for (const auto& [key, value] : characterDictionary) platform::Settings::SetString(key, value);
    }

    const std::string sex = Resources::ToString(MysSex);
    int started = 0;
    for (AssetType member : Resources::kAllAssetTypes) {
        // Skin colour has no slot of its own; it is read from the settings when the head, eye
        // shape or suit is applied.
        if (member == AssetType::skincolor) continue;
        const std::string key = sex + Resources::ToString(member);
        if (!platform::Settings::HasKey(key)) continue;
        const std::string value = platform::Settings::GetString(key);
        BodyTypeData data =
            PartToAssemble(this, member, sex, value, Help::GetTypeColor(member, MysSex, _Character.get()), false);
        // Every task waits a frame before it calls back, so the count cannot fall to zero while
        // this loop is still adding parts.
        ++mAssembleCount;
        ++started;
        StartCoroutine(Help::StartAssembleCharacter(std::move(data)));
        Help::SaveInitAssets(value, sex, member);
    }

    // Nothing stored to apply: the caller still hears of the end, one frame later, unless other parts of an
    // earlier call are still on their way (their end then serves this caller too).
    if (started == 0 && mAssembleCount == 0) StartCoroutine(CallBackWhenIdle(++idleGeneration_));
}

// With two idle starts in one frame, the generations are 1 and 2: the first task wakes, sees 2 and
// stops, and only the second reports the end.
platform::Task InitAssembleCharacter::CallBackWhenIdle(int generation) {
    co_await platform::WaitFrame{};
    if (generation == idleGeneration_ && mAssembleCount == 0) AssemblyEnded();
}

// With three parts started the count goes 2, 1, 0, and only the last call ends the assembly.
void InitAssembleCharacter::HanderAssembleCharacterItemBack(BodyTypeData&) {
    --mAssembleCount;
    if (mAssembleCount > 0) return;
    mAssembleCount = 0;
    AssemblyEnded();
}

void InitAssembleCharacter::AssemblyEnded() {
    ++idleGeneration_;  // a pending idle call back is served by this one
    if (!mAssembleCreaterEnd) return;
    // The copy keeps the function alive while it runs, since assigning to mAssembleCreaterEnd from
    // inside it would destroy the one being executed. The stored callback is not cleared, so a
    // later start without an argument reports to it again.
    auto callback = mAssembleCreaterEnd;  // the callback may start a new assembly that replaces it
    callback();
    if (Character* c = _Character.get())
        if (auto* hair = c->characterHair.get()) hair->SetActive(!Help::shouldHideHair(characterDictionary));
}

// Only keys present in the settings are written, a part and its colour independently of each
// other: "femalehead" and "femaleheadcolor" may each appear alone.
QFrame::StringMap InitAssembleCharacter::SaveCharacterJson() const {
    QFrame::StringMap profile;
    const std::string sex = Resources::ToString(MysSex);
    for (AssetType member : Resources::kAllAssetTypes) {
        const std::string key = sex + Resources::ToString(member);
        if (platform::Settings::HasKey(key)) profile[key] = platform::Settings::GetString(key);
        if (platform::Settings::HasKey(key + "color")) profile[key + "color"] = platform::Settings::GetString(key + "color");
    }
    return profile;
}

void InitAssembleCharacter::Register() {
    platform::TypeRegistry::Register<InitAssembleCharacter>("InitAssembleCharacter")
        .Field("_Character", &InitAssembleCharacter::_Character)
        .Field("MysSex", &InitAssembleCharacter::MysSex)
        .Field("assembleDoubleCharacter", &InitAssembleCharacter::assembleDoubleCharacter)
        .Field("mAssembleCount", &InitAssembleCharacter::mAssembleCount);
}

}  // namespace Tavimo::Characters
