#pragma once
// Instant tracking of the AR stand-in: the tracker assumes a ground plane below the device and follows the
// device over it, as the session's timeline scripts (ArSession.h).
//
// States: the tracker starts in Initializing (the ground plane is being placed) and reports that state at
// its first per-frame step. SetState asks for a state; the change happens at the tracker's next per-frame
// step, in the order asked: the state changes and onStateChanged fires, or, for the state it is already in
// or a value that is no state, onFailedStateChange fires with the reason. Entering Tracking plants the
// ground `deviceHeight` metres below the device (ArSession::PlantGround).
//
// Recognition: the scene is recognized while the tracker is Tracking and the timeline's phase is tracked.
// Each per-frame step compares that with the previous step's and fires onSceneRecognized or onSceneLost on
// a change, after any state change of that step; so a tracked-lost-tracked timeline fires the same events
// at the same frames on every run under the fixed clock.
//
// Sensors: while the timeline has accelerometer keys, each per-frame step first sets the device's motion
// sensors to the key of the session time (Sensors.h).
//
// Events carry persistent calls from scene data (the value as text: a state's name, an error's message)
// and listeners added in code. A timeline the session refused is reported once through onError at the
// first per-frame step.
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Selectable.h"

namespace platform::ar {

enum class InstantTrackingState { Initializing = 0, Tracking = 1 };
std::string ToString(InstantTrackingState state);

struct ArError {
    int code = 0;
    std::string message;
};
// Codes of ArError.
constexpr int kErrorAlreadyInState = 1;
constexpr int kErrorUnknownState = 2;
constexpr int kErrorTimelineRefused = 3;

struct FailedStateChange {
    InstantTrackingState state = InstantTrackingState::Initializing;
    ArError error;
};

// The text a persistent call receives for each event value.
std::string ArgumentText(InstantTrackingState state);
std::string ArgumentText(const FailedStateChange& failure);
std::string ArgumentText(const ArError& error);

class InstantTracker : public Component {
public:
    // Height of the device above the ground assumed when tracking starts (metres).
    float deviceHeight = 2;
    // The platform-assisted tracking flag of the scene data.
    bool platformAssistedTracking = false;

    ui::ValueEvent<InstantTrackingState> onStateChanged;
    PersistentEvent onSceneRecognized;
    PersistentEvent onSceneLost;
    ui::ValueEvent<FailedStateChange> onFailedStateChange;
    ui::ValueEvent<ArError> onError;

    InstantTrackingState state() const { return state_; }
    // Asks for a state; see the header comment for when it changes.
    void SetState(InstantTrackingState state);
    bool sceneRecognized() const { return recognized_; }

    // Refuses a negative or non-finite height (logged, the old one kept).
    void SetDeviceHeight(float metres);

    // Answers at the tracker's next per-frame step with the timeline's "platformAssistedTracking".
    void IsPlatformAssistedTrackingSupported(std::function<void(bool)> answer);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Register();

private:
    InstantTrackingState state_ = InstantTrackingState::Initializing;
    std::vector<InstantTrackingState> requests_;
    std::vector<std::function<void(bool)>> supportQueries_;
    bool firstStep_ = true;
    bool recognized_ = false;
    bool joined_ = false;
};

}  // namespace platform::ar
