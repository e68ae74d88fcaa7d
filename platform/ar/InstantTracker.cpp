/*
 * Queues what callers ask for and acts on it once per frame, so state and ground change inside
 * Update and not in the calling code. A step runs in a fixed order: sensors, first-step reports,
 * state requests, support answers, then recognition, which therefore sees the state the requests
 * left behind. Time, timeline and ground come from ArSession, which Awake joins and OnDestroy
 * leaves in matching pairs.
 */
#include "platform/ar/InstantTracker.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/Log.h"
#include "platform/Sensors.h"
#include "platform/ar/ArSession.h"

namespace platform::ar {

std::string ToString(InstantTrackingState state) {
    switch (state) {
        case InstantTrackingState::Initializing: return "Initializing";
        case InstantTrackingState::Tracking: return "Tracking";
    }
    return fmt::format("State {}", static_cast<int>(state));
}

std::string ArgumentText(InstantTrackingState state) { return ToString(state); }
// Passes on just the wanted state's name; the error's code and reason are not part of the text.
std::string ArgumentText(const FailedStateChange& failure) { return ToString(failure.state); }
std::string ArgumentText(const ArError& error) { return error.message; }

void InstantTracker::Awake() {
    // Registered data can set this field without going through SetDeviceHeight, so it is checked
    // here too. Zero is accepted. The finite test also catches NaN, which the comparison with 0
    // would let through.
    if (!std::isfinite(deviceHeight) || deviceHeight < 0) {
        Log::Warning(fmt::format("InstantTracker: device height {} refused, using 2", deviceHeight));
        deviceHeight = 2;
    }
    if (!joined_) {
        ArSession::Join();
        joined_ = true;
    }
}

void InstantTracker::OnDestroy() {
    if (joined_) ArSession::Leave();
    joined_ = false;
}

void InstantTracker::SetState(InstantTrackingState state) { requests_.push_back(state); }

void InstantTracker::SetDeviceHeight(float metres) {
    if (!std::isfinite(metres) || metres < 0) {
        Log::Warning(fmt::format("InstantTracker: device height {} refused, keeping {}", metres, deviceHeight));
        return;
    }
    deviceHeight = metres;
}

void InstantTracker::IsPlatformAssistedTrackingSupported(std::function<void(bool)> answer) {
    // An empty function is dropped now, because calling it in Update would throw
    // std::bad_function_call.
    if (answer) supportQueries_.push_back(std::move(answer));
}

void InstantTracker::Update() {
    if (const ArTimeline::SensorKey* k = ArSession::timeline().SensorsAt(ArSession::time())) {
        Sensors::SetAcceleration(k->acceleration);
        Sensors::SetGravity(k->gravity);
    }
    // Requests made by the listeners of this step wait for the next one.
    auto requests = std::move(requests_);
    // A moved-from vector has unspecified contents, so it is emptied before listeners can push new
    // requests.
    requests_.clear();
    if (firstStep_) {
        firstStep_ = false;
        if (!ArSession::refusal().empty())
            onError.Invoke({kErrorTimelineRefused, "AR timeline " + ArSession::timelinePath() + " refused: " + ArSession::refusal()});
        // Fires before the queue is handled: SetState(Tracking) called before the first step
        // reports Initializing, then Tracking.
        onStateChanged.Invoke(state_);
    }
    // Each request is compared with the state the one before it left. From Initializing, two
    // queued Tracking requests give one change and one kErrorAlreadyInState failure.
    for (InstantTrackingState wanted : requests) {
        if (wanted != InstantTrackingState::Initializing && wanted != InstantTrackingState::Tracking) {
            onFailedStateChange.Invoke({wanted, {kErrorUnknownState, "no such state: " + ToString(wanted)}});
            continue;
        }
        if (wanted == state_) {
            onFailedStateChange.Invoke({wanted, {kErrorAlreadyInState, "the tracker is already " + ToString(wanted)}});
            continue;
        }
        state_ = wanted;
        // The height is read now, not when the state was asked for, and the ground is planted
        // before listeners hear of Tracking. A later SetDeviceHeight counts from the next entry
        // into Tracking.
        if (state_ == InstantTrackingState::Tracking) ArSession::PlantGround(deviceHeight);
        onStateChanged.Invoke(state_);
    }
    auto queries = std::move(supportQueries_);
    supportQueries_.clear();
    for (auto& answer : queries) answer(ArSession::timeline().platformAssistedTrackingSupported());

    const bool now = state_ == InstantTrackingState::Tracking && ArSession::SceneTracked();
    if (now != recognized_) {
        // Stored before firing, so a listener that reads sceneRecognized() gets the new value.
        recognized_ = now;
        if (now) onSceneRecognized.Invoke();
        else onSceneLost.Invoke();
    }
}

void InstantTracker::Register() {
    EnumNames<InstantTrackingState>::Table() = {{"Initializing", InstantTrackingState::Initializing},
                                                {"Tracking", InstantTrackingState::Tracking}};
    TypeRegistry::Register<InstantTracker>("InstantTracker")
        .Field("deviceHeight", &InstantTracker::deviceHeight)
        .Field("platformAssistedTracking", &InstantTracker::platformAssistedTracking)
        .Field("onStateChanged", &InstantTracker::onStateChanged)
        .Field("onSceneRecognized", &InstantTracker::onSceneRecognized)
        .Field("onSceneLost", &InstantTracker::onSceneLost)
        .Field("onFailedStateChange", &InstantTracker::onFailedStateChange)
        .Field("onError", &InstantTracker::onError)
        .Method("SetState", [](InstantTracker& t, const std::string& name) {
            // Names match exactly, including case. An unknown name is logged and queues nothing,
            // so onFailedStateChange does not fire for it.
            if (name == "Initializing") t.SetState(InstantTrackingState::Initializing);
            else if (name == "Tracking") t.SetState(InstantTrackingState::Tracking);
            else Log::Error("InstantTracker.SetState: no such state \"" + name + "\"");
        });
}

}  // namespace platform::ar
