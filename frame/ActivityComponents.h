#pragma once
// Small components of the helper layer.
#include <memory>

#include "frame/Singletons.h"
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace platform {
class Texture2D;
}

namespace Utils {

// Announces its own enabling and disabling: on enable the enable event, then onActivityUpdate(true);
// on disable the disable event, then onActivityUpdate(false). All three take their listeners from scene data
// (onActivityUpdate passes the flag as "True" or "False" to a listener without a fixed argument).
class AcitivityEventNotifier : public platform::Component {
public:
    using OnActivityUpdate = platform::ui::ValueEvent<bool>;
    platform::PersistentEvent onEnableEvent;
    platform::PersistentEvent onDisableEvent;
    OnActivityUpdate onActivityUpdate;

    void OnEnable() override;
    void OnDisable() override;
    static void Register();
};

// The single log component; no members of its own.
class Logger : public MonoSingleton<Logger> {
public:
    static void Register();
};

// The in-app log panel: a text label and a bug-number input. Each missing reference is logged when it
// is created; its frame step, Send and Save do nothing.
class LogPanel : public platform::Component {
public:
    static constexpr int MAX_DISPLAY_BYTES = 1024;
    platform::Ref<platform::ui::Text> logText;
    platform::Ref<platform::ui::InputField> bugNo;
    std::string lastLog;

    void Awake() override;
    void Update() override {}
    void Send() {}
    void Save() {}
    static void Register();
};

// Blends a watermark over the lower-left block of a texture (the block is the smaller of the two sizes):
// result = watermark * watermark alpha + target * (1 - watermark alpha), on all four channels.
// The target's pixels change in memory; uploading them is the caller's step.
struct Watermark {
    static void Combine(const platform::Texture2D& watermark, platform::Texture2D& target);
};

// Looks the shader of each renderer's shared material up again by name and assigns it, re-binding the shaders
// of materials that came from packs. The object and its active descendants are visited; a renderer without a
// shared material is passed over, and a shader this build does not have leaves its material as it is (the
// shader registry warns once per unknown name).
void UpdateMeshRenders(platform::GameObject* go);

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
