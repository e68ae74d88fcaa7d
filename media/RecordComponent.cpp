/*
 * Drives the sibling ReplayCamComponent from the registered start and stop methods and hands the
 * path it reports to the host. The subscription exists only while this component is enabled, so a
 * video that finishes after OnDisable is not passed on.
 */
#include "media/RecordComponent.h"

#include "frame/HomeNative.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

using platform::Log;

void RecordComponent::Awake() {
    replayCam_ = GetComponent<ReplayCamComponent>();
    SetWaterMaskVisible(false);
}

void RecordComponent::OnEnable() {
    // Subscription id 0 stands for none, which keeps a repeated enable from subscribing twice.
    if (auto* cam = replayCam_.get(); cam && !subscription_)
        subscription_ = cam->handleEndRecording.Subscribe([this](std::string path) { HandleEndRecord(path); });
}

void RecordComponent::OnDisable() {
    if (auto* cam = replayCam_.get(); cam && subscription_) cam->handleEndRecording.Unsubscribe(subscription_);
    subscription_ = 0;
}

void RecordComponent::SetWaterMaskVisible(bool isVisible) {
    if (auto* go = waterMaskGo.get()) go->SetActive(isVisible);
}

void RecordComponent::StartRecord() {
    const std::string status = HomeNative::_getWaterMaskStatus();
    Log::Info("WaterMaskStatus: " + status);
    // Any status other than "1", an empty one included, shows the mark. This comes before
    // StartRecording so that the first recorded frame already has it.
    SetWaterMaskVisible(status != "1");
    if (auto* cam = replayCam_.get()) cam->StartRecording();
    else Log::Error("RecordComponent: ReplayCamComponent is missing!");
}

void RecordComponent::StopRecord() {
    SetWaterMaskVisible(false);
    if (auto* cam = replayCam_.get()) cam->StopRecording();
}

void RecordComponent::HandleEndRecord(const std::string& path) {
    SetWaterMaskVisible(false);
    HomeNative::_switchFlashLights(path);
}

void RecordComponent::Register() {
    platform::TypeRegistry::Register<RecordComponent>("RecordComponent")
        .Field("waterMaskGo", &RecordComponent::waterMaskGo)
        .Method("StartRecord", &RecordComponent::StartRecord)
        .Method("StopRecord", &RecordComponent::StopRecord);
}
