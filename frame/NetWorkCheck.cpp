/*
 * Polls the device status and turns a difference from the remembered one into an event, while
 * HandleErrorLikeNoNet raises the same event without touching that memory.
 */
#include "frame/NetWorkCheck.h"

#include "platform/App.h"
#include "platform/TypeRegistry.h"

int NetWorkCheck::CurrentStatus() {
    switch (platform::App::internetReachability()) {
        case platform::NetworkReachability::NotReachable: return 0;
        case platform::NetworkReachability::ReachableViaLocalAreaNetwork: return 1;
        case platform::NetworkReachability::ReachableViaCarrierDataNetwork: return 2;
    }
    // Reached only by a value outside the three cases, which then counts as no network.
    return 0;
}

void NetWorkCheck::Start() { lastNetWorkStatus = -1; }

void NetWorkCheck::Update() {
    Network = CurrentStatus();
    if (Network != lastNetWorkStatus) HandleNewChange();
}

void NetWorkCheck::HandleNewChange() {
    // Stored before the event, so subscribers reading the field see the new status.
    lastNetWorkStatus = Network;
    netWorkCheckDelegate.Invoke(lastNetWorkStatus);
}

void NetWorkCheck::HandleErrorLikeNoNet() { netWorkCheckDelegate.Invoke(0); }

void NetWorkCheck::Register() {
    platform::TypeRegistry::Register<NetWorkCheck>("NetWorkCheck")
        .Field("Network", &NetWorkCheck::Network)
        .Field("lastNetWorkStatus", &NetWorkCheck::lastNetWorkStatus);
}
