#pragma once
// Brings the user's saved choices onto an avatar template: turns the saved profile into settings when it
// belongs to this template's sex, then applies every stored part of that sex, one assembly task per part,
// and calls the caller back once all of them have been applied.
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

class InitAssembleCharacter : public platform::Component {
public:
    platform::Ref<Character> _Character;
    Resources::Sex MysSex = Resources::Sex::female;
    // The pair assembler of double scenes; this component never calls it.
    platform::Ref<platform::Component> assembleDoubleCharacter;
    int mAssembleCount = 0;
    std::function<void()> mAssembleCreaterEnd;
    QFrame::StringMap characterDictionary;

    // Starts one assembly task per stored part of MysSex; the parts land one frame later, all in the same
    // frame. The callback, when given, replaces the stored one; it runs once every started part called back
    // (or on the next frame when nothing was stored to start).
    void StartAssembleSelfCharacter(std::function<void()> handerAssembleSelfAction = {});
    void HanderAssembleCharacterItemBack(BodyTypeData& bodyTypeData);
    // The current profile of MysSex as the settings hold it, in part order (skin colour included).
    QFrame::StringMap SaveCharacterJson() const;

    static void Register();

private:
    void AssemblyEnded();
    platform::Task CallBackWhenIdle(int generation);

    int idleGeneration_ = 0;
};

}  // namespace Tavimo::Characters
