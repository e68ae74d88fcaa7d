/*
 * Keeps a friend's profile in the settings under suffixed keys, then starts one assembly coroutine
 * for each part of the template's sex that the profile holds. mAssembleCount rises as each part
 * starts and falls in HanderAssembleCharacterItemBack, the call back PartToAssemble puts into each
 * record; at zero AssemblyEnded runs the stored callback. A call that starts nothing while nothing
 * is pending reaches the same end through CallBackWhenIdle.
 */
#include "avatar/OtherInitAssembleCharacter.h"

#include <set>

#include "avatar/AssembleDoubleCharacter.h"
#include "avatar/Character.h"
#include "avatar/PartAssembly.h"
#include "frame/Help.h"
#include "frame/SystemExtensions.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace Tavimo::Characters {

using Resources::AssetType;
using Resources::Sex;

namespace {

const std::string kOther = "_other";

// The "_other" keys written so far in this run (a friend profile may hold keys outside the part family).
std::set<std::string>& WrittenOtherKeys() {
    // One set for all instances, since the settings they write to are shared as well.
    static std::set<std::string> keys;
    return keys;
}

}  // namespace

void OtherInitAssembleCharacter::Start() { TakePairAssembler(); }

// Runs at Start and again on each assembly call, so a parent set in between is noticed; without a
// grandparent the earlier value stays.
void OtherInitAssembleCharacter::TakePairAssembler() {
    platform::Transform* parent = transform()->parent();
    platform::Transform* grand = parent ? parent->parent() : nullptr;
    if (grand) assembleDoubleCharacter = grand->gameObject()->GetComponent<AssembleDoubleCharacter>();
}

// Two passes: the fixed sex and part names also catch keys stored by an earlier run, which the set
// cannot know, and the set catches names outside that family.
void OtherInitAssembleCharacter::ClearOtherKeys() {
    for (Sex sex : {Sex::female, Sex::male})
        for (AssetType t : Resources::kAllAssetTypes) {
            const std::string key = Resources::ToString(sex) + Resources::ToString(t);
            platform::Settings::DeleteKey(key + kOther);
            platform::Settings::DeleteKey(key + "color" + kOther);
        }
    for (const auto& key : WrittenOtherKeys()) platform::Settings::DeleteKey(key);
    WrittenOtherKeys().clear();
}

void OtherInitAssembleCharacter::StartAssembleOtherCharater(const QFrame::StringMap& characterDictionary,
                                                            std::function<void()> handerAssembleOtherAction) {
    if (handerAssembleOtherAction) mAssembleCreaterEnd = std::move(handerAssembleOtherAction);
    TakePairAssembler();
    Help::DebugLog("OtherInitAssembleCharacter profile => " + SystemExtensions::MapToString(characterDictionary));

    if (!characterDictionary.empty()) {
        // Must come before the writes, or it would delete the values just stored.
        ClearOtherKeys();
        for (const auto& [key, value] : characterDictionary) {
            platform::Settings::SetString(key + kOther, value);
            WrittenOtherKeys().insert(key + kOther);
        }
    }

    const std::string sex = Resources::ToString(MysSex);
    int started = 0;
    for (AssetType member : Resources::kAllAssetTypes) {
        // Gets no task of its own, though its value was stored above with the others.
        if (member == AssetType::skincolor) continue;
        const std::string key = sex + Resources::ToString(member);
        auto it = characterDictionary.find(key);
        if (it == characterDictionary.end()) continue;
        const std::string& value = it->second;
        BodyTypeData data =
            PartToAssemble(this, member, sex, value, Help::GetOtherTypeColor(member, MysSex, _Character.get()), true);
        // Counted before the start: a part reporting back during StartCoroutine would otherwise be
        // counted after its end, leaving a 1 that nothing takes down.
        ++mAssembleCount;
        ++started;
        Help::DebugLog("OtherInitAssembleCharacter " + key + " => " + value);
        StartCoroutine(Help::StartAssembleCharacter(std::move(data)));
    }
    // Nothing to apply: the caller still hears of the end, one frame later, unless parts of an earlier call
    // are still on their way (their end then serves this caller too).
    if (started == 0 && mAssembleCount == 0) StartCoroutine(CallBackWhenIdle(++idleGeneration_));
}

// Two empty calls in one frame take generations 1 and 2; after the wait only 2 still matches, so
// the callback runs once.
platform::Task OtherInitAssembleCharacter::CallBackWhenIdle(int generation) {
    co_await platform::WaitFrame{};
    if (generation == idleGeneration_ && mAssembleCount == 0) AssemblyEnded();
}

void OtherInitAssembleCharacter::HanderAssembleCharacterItemBack(BodyTypeData&) {
    --mAssembleCount;
    if (mAssembleCount > 0) return;
    // An extra report would leave -1 here and put the next call's count off by one.
    mAssembleCount = 0;
    AssemblyEnded();
}

void OtherInitAssembleCharacter::AssemblyEnded() {
    // Makes a CallBackWhenIdle still waiting stale, so it does not announce this end a second
    // time.
    ++idleGeneration_;
    if (!mAssembleCreaterEnd) return;
    Help::DebugLog("other组长OK 准备返回");
    auto callback = mAssembleCreaterEnd;  // the callback may start a new assembly that replaces it
    callback();
}

void OtherInitAssembleCharacter::Register() {
    platform::TypeRegistry::Register<OtherInitAssembleCharacter>("OtherInitAssembleCharacter")
        .Field("_Character", &OtherInitAssembleCharacter::_Character)
        .Field("MysSex", &OtherInitAssembleCharacter::MysSex)
        .Field("assembleDoubleCharacter", &OtherInitAssembleCharacter::assembleDoubleCharacter)
        .Field("mAssembleCount", &OtherInitAssembleCharacter::mAssembleCount);
}

}  // namespace Tavimo::Characters
