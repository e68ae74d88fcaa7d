#pragma once
// Scene objects, components, transforms and weak handles.
//
// Ownership: a scene owns its root objects, a transform owns its children's objects, an object owns its
// components (all through shared_ptr). Everything else holds `Ref<T>`, a weak handle that reads as empty
// once the object or component has been destroyed, so a late callback can tell instead of crashing.
// Destroy() takes effect at the end of the frame; DestroyImmediate() at once.
//
// Lifecycle (objects inside a loaded scene only; templates are off-scene and get no calls):
//   Awake      when the component first finds its object active in the hierarchy (at creation, or later)
//   OnEnable   after Awake, and whenever the component or its object becomes enabled/active again
//   Start      once, before the component's first Update
//   Update / LateUpdate   once a frame while enabled and active
//   OnDisable  when disabled, deactivated or destroyed while enabled
//   OnDestroy  at destruction, for components that were awakened
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Task.h"

// The engine's lifecycle functions reach into objects, components, transforms and scenes.
#define TAVIMO_LIFECYCLE_FRIENDS                  \
    friend void Destroy(GameObject*);             \
    friend void Destroy(Component*);              \
    friend void DestroyImmediate(GameObject*);    \
    friend void DestroyImmediate(Component*);     \
    friend void DontDestroyOnLoad(GameObject*);

namespace platform {

class GameObject;
class Component;
class Transform;
class Scene;
struct TypeInfo;

namespace detail {
template <class T>
std::weak_ptr<T> WeakOf(T* raw);
}

// A weak handle to a GameObject or a Component (or a subclass).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* raw) : ptr_(raw ? detail::WeakOf(raw) : std::weak_ptr<T>()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.weak()) {}

    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // True when the handle was never set (as opposed to set and since destroyed).
    bool unset() const {
        std::weak_ptr<T> empty;
        return !ptr_.owner_before(empty) && !empty.owner_before(ptr_);
    }
    const std::weak_ptr<T>& weak() const { return ptr_; }
    void reset() { ptr_.reset(); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    std::weak_ptr<T> ptr_;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    // Behaviours can be switched off; Transform is always enabled.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed_; }

    // Starts a frame-stepped task owned by this component. It runs at once up to its first wait.
    // A task cannot start on a component whose object is inactive (logged, returns an empty handle).
    TaskHandle StartCoroutine(Task task);
    void StopCoroutine(TaskHandle handle);
    void StopAllCoroutines();

    // Registered type name ("Home"), or the C++ name for unregistered types.
    std::string typeName() const;
    const TypeInfo* typeInfo() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}
    virtual void OnLowMemory() {}

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

private:
    friend class GameObject;
    friend class Engine;
    friend struct LifecycleAccess;
    TAVIMO_LIFECYCLE_FRIENDS
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool enableNotified_ = false;  // OnEnable delivered and OnDisable not yet
};

class Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    void Rotate(Vector3 eulerDegrees) { localRotation_ = localRotation_ * Quaternion::Euler(eulerDegrees); }
    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }

    Transform* parent() const { return parent_; }
    // Moves the object under `newParent` (null: the root of its scene), keeping its world placement when
    // `worldPositionStays`, else its local values. A parent inside the object's own subtree is refused.
    bool SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // Finds a descendant by a path of child names ("a/b/c"), inactive ones included.
    Transform* Find(const std::string& path) const;
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;

private:
    friend class GameObject;
    friend class Engine;
    friend struct LifecycleAccess;
    TAVIMO_LIFECYCLE_FRIENDS
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
};

class GameObject final : public std::enable_shared_from_this<GameObject> {
public:
    // Creates an active object at the root of the active scene, or under `parent`.
    static GameObject* Create(const std::string& name = "New Game Object", Transform* parent = nullptr);
    // Creates an off-scene object (a template root): it gets no engine calls until copied into a scene.
    static std::shared_ptr<GameObject> CreateTemplate(const std::string& name);
    // The first active object of the loaded scenes with this name, or with this path ("a/b") from a root.
    static GameObject* Find(const std::string& nameOrPath);

    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    bool IsTemplate() const { return scene_ == nullptr; }
    bool IsDestroyed() const { return destroyed_; }

    template <class T>
    T* AddComponent() {
        auto c = std::make_shared<T>();
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds a component of a registered type by name; null when the type is unknown or abstract.
    Component* AddComponent(const std::string& typeName);
    Component* AddComponentOfType(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first in hierarchy order, this object first; inactive objects skipped unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : transform_->children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->transform_->parent_ ? g->transform_->parent_->gameObject() : nullptr)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

private:
    friend class Component;
    friend class Transform;
    friend class Engine;
    friend struct LifecycleAccess;
    TAVIMO_LIFECYCLE_FRIENDS
    GameObject();
    void Attach(std::shared_ptr<Component> c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& child : transform_->children_) child->CollectInChildren(out, includeInactive);
    }

    std::string name_;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool destroyPending_ = false;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
};

// A loaded scene: a name and its root objects.
class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }

private:
    friend class GameObject;
    friend class Transform;
    friend class Engine;
    friend struct LifecycleAccess;
    TAVIMO_LIFECYCLE_FRIENDS
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

// Destruction at the end of the frame (a second call changes nothing).
void Destroy(GameObject* object);
void Destroy(Component* component);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
// Moves the object's root into the permanent scene, which survives scene loads.
void DontDestroyOnLoad(GameObject* object);
// Copies an object (a template or a live object) with every registered component and field; references
// inside the copied hierarchy are remapped to the copy. The copy is placed under `parent` (or at the root).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

// Every live component of the loaded scenes, in creation order (inactive ones included).
std::vector<Component*> AllSceneComponents();
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (auto* c : AllSceneComponents())
        if (auto* t = dynamic_cast<T*>(c))
            if (includeInactive || c->gameObject()->activeInHierarchy()) return t;
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (auto* c : AllSceneComponents())
        if (auto* t = dynamic_cast<T*>(c))
            if (includeInactive || c->gameObject()->activeInHierarchy()) out.push_back(t);
    return out;
}

// ---- inline definitions

namespace detail {
template <class T>
std::weak_ptr<T> WeakOf(T* raw) {
    if constexpr (std::is_base_of_v<Component, T>) {
        std::weak_ptr<Component> w = static_cast<Component*>(raw)->weak_from_this();
        return std::static_pointer_cast<T>(w.lock());
    } else {
        return raw->weak_from_this();
    }
}
}  // namespace detail

template <class T>
T* Ref<T>::get() const {
    auto s = ptr_.lock();
    if (!s || s->IsDestroyed()) return nullptr;
    return s.get();
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

}  // namespace platform
