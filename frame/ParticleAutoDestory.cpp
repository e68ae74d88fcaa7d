/*
 * Ties an object's lifetime to its particle effect through a subscription made in Start and
 * dropped in OnDestroy.
 */
#include "frame/ParticleAutoDestory.h"

#include "frame/Help.h"
#include "platform/TypeRegistry.h"

void ParticleAutoDestory::Start() {
    auto* ps = GetComponent<platform::ParticleSystem>();
    if (!ps) return;
    ps->loop = false;
    system_ = ps;
    platform::Ref<platform::GameObject> self = gameObject();
    // The handler captures a Ref to the object, not this, and tests it before destroying.
    token_ = ps->stopped.Subscribe([self] {
        Help::DebugLog("粒子停止");
        if (self) platform::Destroy(self.get());
    });
}

void ParticleAutoDestory::OnDestroy() {
    if (system_) system_->stopped.Unsubscribe(token_);
}

void ParticleAutoDestory::Register() { platform::TypeRegistry::Register<ParticleAutoDestory>("ParticleAutoDestory"); }
