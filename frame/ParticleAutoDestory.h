#pragma once
// Ends its particle effect's loop when it starts and destroys its object once the effect has stopped
// (logging "粒子停止"). Without a particle effect on the object it does nothing.
#include "platform/Object.h"
#include "platform/render/ParticleSystem.h"

class ParticleAutoDestory : public platform::Component {
public:
    void Start() override;
    void OnDestroy() override;

    static void Register();

private:
    int token_ = 0;
    platform::Ref<platform::ParticleSystem> system_;
};
