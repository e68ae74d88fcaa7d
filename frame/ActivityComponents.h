#pragma once
// Small components of the helper layer.
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/TypeRegistry.h"

namespace Utils {

// Announces its own enabling and disabling: on enable the enable event, then onActivityUpdate(true);
// on disable the disable event, then onActivityUpdate(false).
class AcitivityEventNotifier : public platform::Component {
public:
    using OnActivityUpdate = platform::Event<bool>;
    platform::PersistentEvent onEnableEvent;
    platform::PersistentEvent onDisableEvent;
    OnActivityUpdate onActivityUpdate;

    void OnEnable() override;
    void OnDisable() override;
    static void Register();
};

}  // namespace Utils

// The zip helper as a component: no members of its own (the work is Help::Unzip).
class Unzip : public platform::Component {
public:
    static void Register();
};

// Registers the helper layer's component types and installs its services for the app frame.
namespace HelperLayer {
void Register();
void InstallServices();
}  // namespace HelperLayer
