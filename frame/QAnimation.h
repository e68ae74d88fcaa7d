#pragma once
// Turns the start and end of an animation clip into callbacks. SetAnimEvent marks a clip with an event at 0
// ("OnAnimStart") and one at its length ("OnAnimEnd"), both carrying the clip's name; the animation player
// calls them on the components of the object that plays the clip, so this component must sit on that
// object. A clip marked twice reports its start and end twice.
#include <functional>
#include <string>

#include "platform/Event.h"
#include "platform/Object.h"

namespace platform {
class AnimationClip;
}

class QAnimation : public platform::Component {
public:
    platform::Event<std::string> OnAnimationStart;
    platform::Event<std::string> OnAnimationEnd;

    void SetAnimEvent(platform::AnimationClip* animClip);
    void OnAnimStart(std::string clipName);
    void OnAnimEnd(std::string clipName);
    // The one end listener from now on: every earlier one is dropped.
    void SetAnimationEndCallback(std::function<void(const std::string&)> callback);

    static void Register();
};
