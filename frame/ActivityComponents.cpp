/*
 * Gives the helper layer's small components their behaviour and registers them by name in the type
 * registry. HelperLayer::Register calls the registration of the record types and components in
 * turn, while InstallServices fills two FrameServices hooks with functions that forward to the
 * character profile and to Help. Combine and UpdateMeshRenders stand apart: they keep no state and
 * change the texture or the materials they reach in place.
 */
#include "frame/ActivityComponents.h"
#include "frame/DebugBehaviours.h"
#include "frame/ScreenAdapters.h"

#include <algorithm>

#include "avatar/AvatarRecords.h"
#include "avatar/CharacterProfile.h"
#include "frame/FrameServices.h"
#include "frame/Help.h"
#include "frame/MixedLayoutGroup.h"
#include "frame/ParticleAutoDestory.h"
#include "frame/RenderInCamera.h"
#include "frame/NetWorkCheck.h"
#include "frame/QAnimation.h"
#include "platform/Log.h"
#include "platform/assets/Renderers.h"
#include "platform/assets/Shader.h"
#include "platform/assets/Texture.h"

namespace Utils {

void AcitivityEventNotifier::OnEnable() {
    onEnableEvent.Invoke();
    onActivityUpdate.Invoke(true);
}

void AcitivityEventNotifier::OnDisable() {
    onDisableEvent.Invoke();
    onActivityUpdate.Invoke(false);
}

void AcitivityEventNotifier::Register() {
    platform::TypeRegistry::Register<AcitivityEventNotifier>("AcitivityEventNotifier")
        .Field("onEnableEvent", &AcitivityEventNotifier::onEnableEvent)
        .Field("onDisableEvent", &AcitivityEventNotifier::onDisableEvent)
        .Field("onActivityUpdate", &AcitivityEventNotifier::onActivityUpdate);
}

void Logger::Register() {
    platform::TypeRegistry::Register<Logger>("Logger").Field("permanent", &Logger::permanent);
}

void LogPanel::Awake() {
    // Both checks only log. The panel lives on with the null reference, so code that later uses
    // logText or bugNo has to test it again.
    if (!logText) platform::Log::Error("Log Text is missing!");
    if (!bugNo) platform::Log::Error("Log No. is missing!");
}

void LogPanel::Register() {
    platform::TypeRegistry::Register<LogPanel>("LogPanel")
        .Field("logText", &LogPanel::logText)
        .Field("bugNo", &LogPanel::bugNo)
        .Field("lastLog", &LogPanel::lastLog)
        .Method("Send", &LogPanel::Send)
        .Method("Save", &LogPanel::Save);
}

void Watermark::Combine(const platform::Texture2D& watermark, platform::Texture2D& target) {
    const int w = std::min(watermark.width(), target.width());
    const int h = std::min(watermark.height(), target.height());
    // Mixes as fractions of 255; adding 0.5 makes the truncating cast round to the nearest value.
    // With over 255, under 0 and alpha 128/255 the sum is about 0.502, which gives 128.5 and is
    // stored as 128.
    auto blend = [](std::uint8_t over, std::uint8_t under, float alpha) {
        float v = over / 255.0f * alpha + under / 255.0f * (1.0f - alpha);
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    // Rows are stored top-down; the block sits at the bottom of both images.
    for (int y = 0; y < h; ++y) {
        // y counts up from the bottom row, so each image needs its own index: with heights 10 and
        // 100, y = 0 pairs watermark row 9 with target row 99.
        const int wy = watermark.height() - 1 - y;
        const int ty = target.height() - 1 - y;
        for (int x = 0; x < w; ++x) {
            platform::Rgba8 over = watermark.GetPixel(x, wy);
            platform::Rgba8 under = target.GetPixel(x, ty);
            // An alpha of 0 leaves the target pixel as it was, and 255 replaces it whole, alpha
            // included.
            float alpha = over.a / 255.0f;
            target.SetPixel(x, ty, {blend(over.r, under.r, alpha), blend(over.g, under.g, alpha),
                                    blend(over.b, under.b, alpha), blend(over.a, under.a, alpha)});
        }
    }
}

void UpdateMeshRenders(platform::GameObject* go) {
    if (!go) return;
    for (auto* renderer : go->GetComponentsInChildren<platform::Renderer>(false)) {
        // The material is shared, so the new shader also shows on other renderers that use it.
        auto material = renderer->sharedMaterial();
        if (!material || material->shaderName().empty()) continue;
        if (auto shader = platform::ShaderRegistry::FindOrWarn(material->shaderName())) material->SetShaderName(shader->name);
    }
}

}  // namespace Utils

void Unzip::Register() { platform::TypeRegistry::Register<Unzip>("Unzip"); }

namespace HelperLayer {

void Register() {
    Tavimo::Characters::RegisterRecordTypes();
    NetWorkCheck::Register();
    Utils::AcitivityEventNotifier::Register();
    QAnimation::Register();
    Unzip::Register();
    Utils::Logger::Register();
    Utils::LogPanel::Register();
    Tavimo::UI::MixedLayoutGroup::Register();
    DebugBehaviours::Register();
    ScreenAdapters::Register();
    RenderInCamera::Register();
    ParticleAutoDestory::Register();
}

void InstallServices() {
    // Only 1 selects male; 0 and any other number select female.
    FrameServices::updateSex = [](int sex) {
        Tavimo::Resources::CharacterProfile::UpdateSex(sex == 1 ? Tavimo::Resources::Sex::male
                                                                : Tavimo::Resources::Sex::female);
    };
    FrameServices::bodyBundleSaveFolder = [] { return Help::GetBodyABSaveFolder(); };
}

}  // namespace HelperLayer
