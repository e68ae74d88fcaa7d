/*
 * Marks clips with start and end events and passes the resulting calls on to subscribers.
 * SetAnimEvent writes the events, OnAnimStart and OnAnimEnd receive them by name, and each raises
 * its own platform event with the clip's name.
 */
#include "frame/QAnimation.h"

#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/AnimationClip.h"

void QAnimation::SetAnimEvent(platform::AnimationClip* animClip) {
    if (!animClip) {
        platform::Log::Error("animClip is null");
        return;
    }
    platform::AnimationEvent start;
    start.time = 0;
    // This text and "OnAnimEnd" below match the method names given in Register; keep them equal
    // when renaming.
    start.functionName = "OnAnimStart";
    start.stringParameter = animClip->name;
    animClip->AddEvent(start);
    platform::AnimationEvent end;
    end.time = animClip->length;
    end.functionName = "OnAnimEnd";
    end.stringParameter = animClip->name;
    animClip->AddEvent(end);
}

void QAnimation::OnAnimStart(std::string clipName) { OnAnimationStart.Invoke(clipName); }

void QAnimation::OnAnimEnd(std::string clipName) { OnAnimationEnd.Invoke(clipName); }

void QAnimation::SetAnimationEndCallback(std::function<void(const std::string&)> callback) {
    // Clearing comes before the null test, so an empty callback simply removes all end listeners,
    // including those subscribed directly to OnAnimationEnd.
    OnAnimationEnd.Clear();
    if (callback) OnAnimationEnd.Subscribe([callback = std::move(callback)](std::string name) { callback(name); });
}

void QAnimation::Register() {
    platform::TypeRegistry::Register<QAnimation>("QAnimation")
        .Method("OnAnimStart", &QAnimation::OnAnimStart)
        .Method("OnAnimEnd", &QAnimation::OnAnimEnd);
}
