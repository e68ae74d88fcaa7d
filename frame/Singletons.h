#pragma once
// The single-instance bases and the shared flags object.
//
// Utils::MonoSingleton<T>: a component that exists once. The first one created is remembered; a later one
// logs a warning and destroys its own scene object (at the end of the frame). A deriving component calls
// MonoSingleton<T>::Awake() first, then runs its own creation steps, which still run on a duplicate
// (`IsRememberedInstance()` tells them apart).
#include <atomic>
#include <mutex>

#include "platform/Log.h"
#include "platform/Object.h"

namespace Utils {

template <class T>
class MonoSingleton : public platform::Component {
public:
    // Set in scene data: the object survives scene changes.
    bool permanent = false;

    // The remembered component; when none is remembered (or it was destroyed), the first active one of the
    // loaded scenes, which is then remembered (possibly none).
    static T* instance() {
        if (!sInstance) sInstance = platform::FindObjectOfType<T>();
        return sInstance.get();
    }

    void Awake() override {
        T* existing = sInstance.get();
        if (existing && existing != static_cast<T*>(this)) {
            platform::Log::Warning("Destroy instance since already one instance exists, type : " + typeName() + " " +
                                   gameObject()->name());
            platform::Destroy(gameObject());
            return;
        }
        sInstance = static_cast<T*>(this);
        if (permanent) platform::DontDestroyOnLoad(gameObject());
    }

    bool IsRememberedInstance() const { return sInstance.get() == static_cast<const T*>(this); }

protected:
    static inline platform::Ref<T> sInstance;
};

// Plain object made on first use with its public parameterless constructor. No type of the system uses it.
template <class T>
class Singleton {
public:
    static T& instance() {
        static T* sInstance = new T();
        return *sInstance;
    }
};

}  // namespace Utils

namespace QFrame {

// Plain object made on first use (a deriving type may keep its constructor private and befriend this base);
// Destroy() forgets it, so the next use makes a new one.
template <class T>
class Singleton {
public:
    static T* Instance() {
        if (!m_Instance) m_Instance.reset(new T());
        return m_Instance.get();
    }
    static void Destroy() { m_Instance.reset(); }

private:
    static inline std::unique_ptr<T> m_Instance;
};

}  // namespace QFrame

// The shared flags object: a few process-wide flags and the two-avatar object that the media code hands on.
class Singleton {
public:
    bool mInitUINow = false;
    bool mBGIFRenderNow = false;
    bool mIsWikitube = false;
    platform::Ref<platform::GameObject> mDoubleCharator;

    // Made once, under the lock, tested again under it.
    static Singleton* GetInstance() {
        Singleton* s = _instance.load(std::memory_order_acquire);
        if (s) return s;
        std::lock_guard lock(_syslock);
        s = _instance.load(std::memory_order_relaxed);
        if (!s) {
            s = new Singleton();
            _instance.store(s, std::memory_order_release);
        }
        return s;
    }

private:
    Singleton() = default;
    static inline std::atomic<Singleton*> _instance{nullptr};
    static inline std::mutex _syslock;
};
