#pragma once
// NetWorkCheck: looks at the device's reachability once a frame and tells every subscriber of the
// class-wide event when it changes (0 no network, 1 local network, 2 carrier data). It starts from -1, so
// the first frame always reports the current status once. Subscribers are called over a snapshot of the
// list, so one that unsubscribes (itself or another) during the call disturbs no other.
#include "platform/Event.h"
#include "platform/Object.h"

class NetWorkCheck : public platform::Component {
public:
    using NetWorkCheckDelegate = platform::Event<int>;
    static inline NetWorkCheckDelegate netWorkCheckDelegate;

    int Network = 0;
    int lastNetWorkStatus = -1;

    void Start() override;
    void Update() override;
    // lastNetWorkStatus = Network, then the event with it.
    void HandleNewChange();
    // Raises the event with 0 after a failed download; the stored status stays, so the next frames report
    // nothing new unless the device status changes.
    static void HandleErrorLikeNoNet();

    // The device reachability as this component's status number.
    static int CurrentStatus();
    static void Register();
};
