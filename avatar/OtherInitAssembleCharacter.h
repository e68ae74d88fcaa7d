#pragma once
// Brings a friend's profile onto a friend avatar template: keeps the friend's copy of the profile in the
// settings under the "_other" keys (the colour lookups of a friend read those; the user's own keys stay
// untouched), then applies every part of the template's sex the profile names, one assembly task per part
// marked as the second avatar, and calls the caller back once all of them have been applied (on the next
// frame when the profile names none).
#include <functional>
#include <string>

#include "avatar/AssetType.h"
#include "avatar/AvatarRecords.h"
#include "frame/StringMap.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::Characters {

class Character;
class AssembleDoubleCharacter;

class OtherInitAssembleCharacter : public platform::Component {
public:
    platform::Ref<Character> _Character;
    Resources::Sex MysSex = Resources::Sex::female;
    // The pair assembler on the grandparent, when there is one; not used further.
    platform::Ref<AssembleDoubleCharacter> assembleDoubleCharacter;
    int mAssembleCount = 0;
    std::function<void()> mAssembleCreaterEnd;

    void Start() override;
    // The callback, when given, replaces the stored one. A non-empty profile first removes the previous
    // friend's "_other" keys, so a key this friend lacks never reads another friend's value.
    void StartAssembleOtherCharater(const QFrame::StringMap& characterDictionary,
                                    std::function<void()> handerAssembleOtherAction = {});
    void HanderAssembleCharacterItemBack(BodyTypeData& bodyTypeData);

    // Removes every "_other" key a friend profile can write.
    static void ClearOtherKeys();

    static void Register();

private:
    void TakePairAssembler();
    void AssemblyEnded();
    platform::Task CallBackWhenIdle(int generation);

    int idleGeneration_ = 0;
};

}  // namespace Tavimo::Characters
