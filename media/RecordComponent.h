#pragma once
// Sits beside a ReplayCamComponent: shows the watermark while recording unless the host's watermark status
// is exactly "1", and hands the finished video's path to the host (`_switchFlashLights`).
#include <string>

#include "media/ReplayCamComponent.h"
#include "platform/Object.h"

class RecordComponent : public platform::Component {
public:
    platform::Ref<platform::GameObject> waterMaskGo;

    void StartRecord();
    void StopRecord();
    void SetWaterMaskVisible(bool isVisible);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Register();

private:
    void HandleEndRecord(const std::string& path);
    platform::Ref<ReplayCamComponent> replayCam_;
    int subscription_ = 0;
};
