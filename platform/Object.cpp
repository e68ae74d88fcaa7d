/*
 * Runs the life of game objects: building, activating, reparenting, copying and destroying them,
 * with the component callbacks in a fixed order. Ownership runs downwards through shared pointers,
 * from a scene's roots_ to children_ and components_, while links back up are raw pointers. New
 * objects start without a scene; Place() links them, gives the tree its scene and only then
 * activates it. The flags awakened_ and enableNotified_ keep callbacks from repeating when one of
 * them re-enters this code. Destroy() only queues, and ProcessDestroyQueue() later hands the
 * entries to DestroyImmediate().
 */
#include "platform/Object.h"

#include <algorithm>

#include "platform/EngineState.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace platform {

namespace {

// Snapshot of a component list, so callbacks may add or destroy components while we walk it.
std::vector<std::shared_ptr<Component>> Snapshot(const GameObject& g) { return g.components(); }

}  // namespace

// ---- lifecycle

std::shared_ptr<GameObject> LifecycleAccess::NewObject(const std::string& name) {
    std::shared_ptr<GameObject> g(new GameObject());
    g->name_ = name;
    auto t = std::make_shared<Transform>();
    // A raw shortcut into components_, which owns the transform as its first entry. It stays valid
    // because the functions that destroy single components refuse transforms.
    g->transform_ = t.get();
    t->gameObject_ = g.get();
    g->components_.push_back(std::move(t));
    return g;
}

void LifecycleAccess::SetScene(GameObject& g, Scene* s) {
    g.scene_ = s;
    for (auto& child : g.transform_->children_) SetScene(*child, s);
}

// live takes weak references, so registering a component does not keep it alive.
void LifecycleAccess::RegisterLive(GameObject& g) {
    for (auto& c : g.components_) E().live.push_back(c);
    for (auto& child : g.transform_->children_) RegisterLive(*child);
}

// Gives each component its Awake and OnEnable before the next one starts, then goes on to the
// children. Returns at once without a scene or under an inactive ancestor, so Awake waits until
// the whole chain is active.
void LifecycleAccess::Activate(GameObject& g) {
    if (!g.scene_ || g.destroyed_ || !g.activeInHierarchy()) return;
    // A callback may drop the last owning reference; this one keeps g valid until the walk ends.
    auto keep = g.shared_from_this();
    for (auto& c : Snapshot(g)) {
        // An earlier callback may have destroyed or removed this component since the snapshot.
        if (c->destroyed_ || c->gameObject_ != &g) continue;
        if (!c->awakened_) {
            // Set before the call, so an Awake that re-enters this code is not run a second time.
            c->awakened_ = true;
            Engine::Guard("Awake", [&] { c->Awake(); });
        }
        // Awake may have deactivated the object.
        if (!g.activeInHierarchy() || g.destroyed_) return;
        // enableNotified_ may already be set, for example when Awake switched the component off
        // and on again.
        if (c->enabled_ && !c->enableNotified_ && !c->destroyed_) {
            c->enableNotified_ = true;
            Engine::Guard("OnEnable", [&] { c->OnEnable(); });
        }
    }
    auto children = g.transform_->children_;
    // The list is a copy, so a child that a callback has moved elsewhere is passed over here.
    for (auto& child : children)
        if (child->activeSelf_ && child->transform_->parent_ == g.transform_) Activate(*child);
}

// Mirrors Activate(), but stops coroutines on disabled components too. OnDisable goes only to
// those that had OnEnable. Children with their own flag off are skipped, as they were not active
// before either.
void LifecycleAccess::Deactivate(GameObject& g) {
    if (!g.scene_) return;
    auto keep = g.shared_from_this();
    for (auto& c : Snapshot(g)) {
        scheduler::StopAllOf(c.get());
        if (c->enableNotified_) {
            c->enableNotified_ = false;
            Engine::Guard("OnDisable", [&] { c->OnDisable(); });
        }
    }
    auto children = g.transform_->children_;
    for (auto& child : children)
        if (child->activeSelf_) Deactivate(*child);
}

// Without a scene the component is only linked; Place() registers and starts it later. On an
// inactive object it is registered, but Awake waits for activation. c holds a reference to the
// end, so raw stays valid even if Awake removes the component.
void LifecycleAccess::AttachComponent(GameObject& g, std::shared_ptr<Component> c, bool runLifecycle) {
    c->gameObject_ = &g;
    Component* raw = c.get();
    g.components_.push_back(c);
    if (!g.scene_) return;
    E().live.push_back(c);
    if (!runLifecycle || !g.activeInHierarchy()) return;
    raw->awakened_ = true;
    Engine::Guard("Awake", [&] { raw->Awake(); });
    // Awake can disable or destroy the component or deactivate its object, so the state is tested
    // again.
    if (raw->enabled_ && !raw->destroyed_ && g.activeInHierarchy() && !raw->enableNotified_) {
        raw->enableNotified_ = true;
        Engine::Guard("OnEnable", [&] { raw->OnEnable(); });
    }
}

// Links the tree in one of three ways: under a scene parent, whose scene overrides the argument;
// under a template parent, where nothing starts; or as a root of the given scene, or of the active
// one when scene is null.
void LifecycleAccess::Place(const std::shared_ptr<GameObject>& root, Transform* parent, Scene* scene) {
    if (parent && !parent->gameObject()->IsTemplate()) {
        root->transform_->parent_ = parent;
        parent->children_.push_back(root);
        scene = parent->gameObject()->scene_;
    } else if (parent) {
        // Building inside a template: no scene, no lifecycle.
        root->transform_->parent_ = parent;
        parent->children_.push_back(root);
        return;
    } else {
        if (!scene) scene = E().activeScene.get();
        root->transform_->parent_ = nullptr;
        scene->roots_.push_back(root);
    }
    // The order matters: Activate() does nothing without a scene, and an Awake that calls
    // AllSceneComponents() finds only what is registered.
    SetScene(*root, scene);
    RegisterLive(*root);
    Activate(*root);
}

// ---- Component

Transform* Component::transform() const { return gameObject_ ? &gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

// The flag is stored even on an inactive object; Activate() reads it later and sends OnEnable
// then.
void Component::SetEnabled(bool value) {
    if (dynamic_cast<Transform*>(this)) return;
    if (enabled_ == value) return;
    enabled_ = value;
    if (destroyed_ || !gameObject_ || !gameObject_->scene() || !gameObject_->activeInHierarchy()) return;
    if (value) {
        // Reached when, say, an earlier component's Awake enables a later one during Activate().
        // The walk then finds both flags set and does not repeat the callbacks.
        if (!awakened_) {
            awakened_ = true;
            Engine::Guard("Awake", [&] { Awake(); });
        }
        if (enabled_ && !enableNotified_) {
            enableNotified_ = true;
            Engine::Guard("OnEnable", [&] { OnEnable(); });
        }
    } else if (enableNotified_) {
        enableNotified_ = false;
        Engine::Guard("OnDisable", [&] { OnDisable(); });
    }
}

TaskHandle Component::StartCoroutine(Task task) {
    if (!task.valid()) return {};
    // The component's own enabled flag is not tested, so a disabled component on an active object
    // may start coroutines.
    if (destroyed_ || !gameObject_ || !gameObject_->scene() || !gameObject_->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
        return {};
    }
    return scheduler::Start(*this, std::move(task));
}

void Component::StopCoroutine(TaskHandle handle) {
    if (handle) scheduler::Stop(handle.id);
}

void Component::StopAllCoroutines() { scheduler::StopAllOf(this); }

// typeid on a polymorphic object names its most derived class, so a subclass is looked up as
// itself, not as its base.
const TypeInfo* Component::typeInfo() const { return TypeRegistry::Of(std::type_index(typeid(*this))); }

std::string Component::typeName() const {
    if (auto* t = typeInfo()) return t->name;
    return typeid(*this).name();
}

// ---- Transform

Vector3 Transform::position() const { return parent_ ? parent_->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_; }

// World values are worked out by climbing the parents on each call, so the cost grows with depth.
Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// A per-axis product that ignores rotation: scale 2 above scale 3 gives 6, however the child is
// turned.
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(p) : p;
}

void Transform::SetRotation(Quaternion q) {
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q;
}

// The parent goes on the left so that the local transform applies first. With a parent at (10, 0,
// 0) scaled by 2, a child at local (2, 0, 0) lands at 2 * 2 + 10 = 14 on x.
Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &children_[static_cast<size_t>(index)]->transform();
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// A transform counts as its own child here. SetParent() relies on that to refuse parenting an
// object to itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Takes one path part per level: "body/arm" looks for a child body, then for arm below it. Only
// the first live child of that name is followed, with no return to a later namesake. Inactive
// children are found as well.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (auto& child : cur->children_)
            if (child->name() == part && !child->IsDestroyed()) {
                next = &child->transform();
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

// Gives the list that owns the object, which callers change in place. A root without a scene gets
// a shared list that must stay empty; callers leave it alone because their search fails.
static std::vector<std::shared_ptr<GameObject>>& SiblingList(Transform& t) {
    if (t.parent()) return LifecycleAccess::Children(*t.parent()->gameObject());
    static std::vector<std::shared_ptr<GameObject>> none;
    Scene* s = t.gameObject()->scene();
    return s ? const_cast<std::vector<std::shared_ptr<GameObject>>&>(s->roots()) : none;
}

int Transform::GetSiblingIndex() const {
    auto& list = SiblingList(const_cast<Transform&>(*this));
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == gameObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList(*this);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& g) { return g.get() == gameObject(); });
    if (it == list.end()) return;
    // Holds the object while it is out of the list, since the erased entry may have been its only
    // owner.
    auto self = *it;
    list.erase(it);
    // Clamped after the erase, against the shorter list: in a list of 4, index 9 becomes 3 and the
    // object ends up last.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, self);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A refused move returns false with nothing changed. An accepted one puts the object last under
// its new parent or among the scene's roots.
bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* g = gameObject();
    if (newParent == parent_) return true;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Transform::SetParent: cannot parent " + g->name() + " under its own child");
        return false;
    }
    if (newParent && newParent->gameObject()->IsTemplate() != g->IsTemplate()) {
        Log::Error("Transform::SetParent: cannot move " + g->name() + " between a template and a scene");
        return false;
    }
    // Read before the links change, because these values are computed through the old parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    bool wasActive = g->activeInHierarchy();

    auto& from = SiblingList(*this);
    auto it = std::find_if(from.begin(), from.end(), [&](auto& o) { return o.get() == g; });
    if (it == from.end()) return false;
    auto self = *it;
    from.erase(it);

    Scene* scene = g->scene();
    if (newParent) {
        newParent->children_.push_back(self);
        scene = newParent->gameObject()->scene();
    } else if (scene) {
        scene->roots_.push_back(self);
    }
    parent_ = newParent;
    if (scene != g->scene()) LifecycleAccess::SetScene(*g, scene);

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // Turns world scale into local scale: world 6 under a parent of 2 gives 3. Where the
        // parent's scale is 0 no quotient exists, so the world figure is kept.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    bool nowActive = g->activeInHierarchy();
    // An active object moved under an inactive parent needs OnDisable, and the reverse OnEnable,
    // though its own flag is untouched.
    if (g->scene() && wasActive != nowActive) {
        if (nowActive) LifecycleAccess::Activate(*g);
        else LifecycleAccess::Deactivate(*g);
    }
    return true;
}

// ---- GameObject

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

// The returned pointer does not own the object; the parent's or scene's list does.
GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    auto g = LifecycleAccess::NewObject(name);
    GameObject* raw = g.get();
    LifecycleAccess::Place(g, parent, nullptr);
    return raw;
}

std::shared_ptr<GameObject> GameObject::CreateTemplate(const std::string& name) { return LifecycleAccess::NewObject(name); }

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g;) {
        if (!g->activeSelf_) return false;
        Transform* p = g->transform_->parent_;
        g = p ? p->gameObject() : nullptr;
    }
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value || destroyed_) return;
    bool was = activeInHierarchy();
    activeSelf_ = value;
    bool now = activeInHierarchy();
    // Under an inactive parent only the flag changes; the callbacks follow when the parent is
    // activated.
    if (!scene_ || was == now) return;
    if (now) LifecycleAccess::Activate(*this);
    else LifecycleAccess::Deactivate(*this);
}

void GameObject::Attach(std::shared_ptr<Component> c) { LifecycleAccess::AttachComponent(*this, std::move(c), true); }

Component* GameObject::AddComponent(const std::string& typeName) {
    const TypeInfo* t = TypeRegistry::Find(typeName);
    if (!t) {
        Log::Error("AddComponent: unknown component type " + typeName);
        return nullptr;
    }
    return AddComponentOfType(*t);
}

Component* GameObject::AddComponentOfType(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("AddComponent: " + type.name + " cannot be created");
        return nullptr;
    }
    auto c = type.create();
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

// Searches depth first, parent before children. An inactive or destroyed object hides its whole
// subtree.
static GameObject* FindIn(const std::vector<std::shared_ptr<GameObject>>& list, const std::string& name) {
    for (auto& g : list) {
        if (g->IsDestroyed() || !g->activeSelf()) continue;
        if (g->name() == name) return g.get();
        if (auto* hit = FindIn(LifecycleAccess::Children(*g), name)) return hit;
    }
    return nullptr;
}

// Searches the active scene before the permanent one. A name with a slash is a path from a root:
// "World/Player" picks the root World and lets Transform::Find() look for Player below it. An
// inactive hit is rejected and the next root is tried.
GameObject* GameObject::Find(const std::string& nameOrPath) {
    auto& e = E();
    std::vector<Scene*> scenes;
    if (e.activeScene) scenes.push_back(e.activeScene.get());
    if (e.permanentScene) scenes.push_back(e.permanentScene.get());
    if (nameOrPath.find('/') != std::string::npos) {
        std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
        size_t slash = path.find('/');
        std::string rootName = path.substr(0, slash);
        for (Scene* s : scenes)
            for (auto& r : s->roots())
                if (r->name() == rootName && !r->IsDestroyed()) {
                    Transform* t = r->transform().Find(path.substr(slash + 1));
                    if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
                }
        return nullptr;
    }
    for (Scene* s : scenes)
        if (auto* g = FindIn(s->roots(), nameOrPath)) return g;
    return nullptr;
}

// ---- destruction

void Destroy(GameObject* object) {
    if (!object || object->IsDestroyed() || object->destroyPending_) return;
    // Keeps repeated calls from queuing the object twice; it stays alive until the queue is
    // processed.
    object->destroyPending_ = true;
    E().pendingObjects.push_back(object->weak_from_this());
}

void Destroy(Component* component) {
    if (!component || component->IsDestroyed()) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("Destroying the transform component is not allowed; destroy the object instead");
        return;
    }
    E().pendingComponents.push_back(component->weak_from_this());
}

// Shuts the component down in a fixed order: coroutines, OnDisable, OnDestroy. It still counts as
// alive and attached during both callbacks, as destroyed_ is set after them. OnDestroy goes only
// to components that had Awake.
void DestroyImmediate(Component* component) {
    if (!component || component->IsDestroyed()) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("Destroying the transform component is not allowed; destroy the object instead");
        return;
    }
    // Needed past the erase below, which may remove the last owner.
    auto keep = component->shared_from_this();
    GameObject* g = component->gameObject();
    scheduler::StopAllOf(component);
    if (component->enableNotified_) {
        component->enableNotified_ = false;
        Engine::Guard("OnDisable", [&] { component->OnDisable(); });
    }
    if (component->awakened_) Engine::Guard("OnDestroy", [&] { component->OnDestroy(); });
    component->destroyed_ = true;
    if (g) {
        auto& list = g->components_;
        list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    }
    E().liveDeadCount++;
}

// Sends no OnDisable, so DestroyImmediate() calls Deactivate() first. A parent's components get
// OnDestroy before those of its children, and an object is marked destroyed after its subtree is
// done.
void LifecycleAccess::DestroyTree(GameObject& g) {
    for (auto& c : g.components()) {
        scheduler::StopAllOf(c.get());
    }
    auto comps = g.components();
    for (auto& c : comps) {
        if (c->IsDestroyed()) continue;
        if (c->awakened_) Engine::Guard("OnDestroy", [&] { c->OnDestroy(); });
        c->destroyed_ = true;
        E().liveDeadCount++;
    }
    auto children = LifecycleAccess::Children(g);
    for (auto& child : children) DestroyTree(*child);
    g.destroyed_ = true;
}

void DestroyImmediate(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    auto keep = object->shared_from_this();
    if (object->scene() && object->activeInHierarchy()) LifecycleAccess::Deactivate(*object);
    LifecycleAccess::DestroyTree(*object);
    // Detach from whoever owns it.
    Transform* t = &object->transform();
    std::vector<std::shared_ptr<GameObject>>* list = nullptr;
    if (t->parent_) list = &t->parent_->children_;
    else if (object->scene_) list = &object->scene_->roots_;
    if (list) list->erase(std::remove(list->begin(), list->end(), keep), list->end());
    t->parent_ = nullptr;
    // Others may still hold a reference; with no scene, a later Activate() or Deactivate() returns
    // at once.
    LifecycleAccess::SetScene(*object, nullptr);
}

// Moves the whole tree, not just the given object, because a scene's list holds only roots. No
// callbacks are sent, as the active state does not change.
void DontDestroyOnLoad(GameObject* object) {
    if (!object || object->IsDestroyed() || object->IsTemplate()) return;
    GameObject* root = object->transform().root()->gameObject();
    auto& e = E();
    if (root->scene() == e.permanentScene.get()) return;
    auto& from = root->scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& g) { return g.get() == root; });
    if (it == from.end()) return;
    auto self = *it;
    from.erase(it);
    e.permanentScene->roots_.push_back(self);
    LifecycleAccess::SetScene(*root, e.permanentScene.get());
}

// At most 16 rounds run per call, so an OnDestroy that keeps queuing more cannot hang it; the rest
// waits for the next call. Components go before objects within a round.
void LifecycleAccess::ProcessDestroyQueue() {
    auto& e = E();
    // Destruction may queue more destruction (OnDestroy calling Destroy): loop until the queues stay empty.
    for (int round = 0; round < 16 && (!e.pendingObjects.empty() || !e.pendingComponents.empty()); ++round) {
        // Taken out first, so that Destroy() calls from callbacks fill a fresh queue rather than
        // the one being walked.
        auto comps = std::move(e.pendingComponents);
        e.pendingComponents.clear();
        for (auto& w : comps)
            if (auto c = w.lock()) DestroyImmediate(c.get());
        auto objs = std::move(e.pendingObjects);
        e.pendingObjects.clear();
        for (auto& w : objs)
            if (auto g = w.lock()) DestroyImmediate(g.get());
    }
}

// The pointers do not own anything and may dangle after a destroy, so they should not be stored.
// Components of inactive objects are included.
std::vector<Component*> AllSceneComponents() {
    std::vector<Component*> out;
    for (auto& w : E().live)
        if (auto c = w.lock())
            if (!c->IsDestroyed() && c->gameObject() && c->gameObject()->scene()) out.push_back(c.get());
    return out;
}

// ---- copying

namespace {

// Builds the copy without a scene, so no callbacks run, and records originals with their
// counterparts in ctx. Field values come later in CopyAndPlace(), since a field may refer to an
// object that has not been copied yet.
std::shared_ptr<GameObject> CloneTree(const GameObject& src, CloneContext& ctx,
                                      std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto copy = LifecycleAccess::NewObject(src.name());
    copy->SetLayer(src.layer());
    copy->SetTag(src.tag());
    ctx.objects[&src] = copy.get();
    Transform& st = src.transform();
    Transform& dt = copy->transform();
    dt.SetLocalPosition(st.localPosition());
    dt.SetLocalRotation(st.localRotation());
    dt.SetLocalScale(st.localScale());
    ctx.components[&st] = &dt;
    for (auto& c : src.components()) {
        if (c.get() == &st || c->IsDestroyed()) continue;
        const TypeInfo* info = c->typeInfo();
        // Only a registered, creatable type enters pairs, so CopyAndPlace() can use typeInfo()
        // without a null test.
        if (!info || !info->create) {
            Log::Warning("Instantiate: component " + c->typeName() + " of " + src.name() + " is not registered; not copied");
            continue;
        }
        auto nc = info->create();
        LifecycleAccess::Enabled(*nc) = c->enabled();
        ctx.components[c.get()] = nc.get();
        pairs.emplace_back(c.get(), nc.get());
        LifecycleAccess::AttachComponent(*copy, nc, false);
    }
    for (int i = 0; i < st.childCount(); ++i) {
        auto child = CloneTree(*st.GetChild(i)->gameObject(), ctx, pairs);
        LifecycleAccess::Link(*copy, child);
    }
    copy->SetActive(src.activeSelf());
    return copy;
}

}  // namespace

// Copies `original` off-scene, restores every field, then places the copy and starts it. The copy is
// placed inactive first, so Awake and OnEnable already see its final placement.
static GameObject* CopyAndPlace(const GameObject* original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation) {
    if (!original || original->IsDestroyed()) {
        Log::Error("Instantiate: the object to copy is null or destroyed");
        return nullptr;
    }
    CloneContext ctx;
    std::vector<std::pair<const Component*, Component*>> pairs;
    auto copy = CloneTree(*original, ctx, pairs);
    for (auto& pair : pairs) {
        const Component* src = pair.first;
        Component* dst = pair.second;
        src->typeInfo()->ForEachField([&](const FieldInfo& f) { f.copy(*src, *dst, ctx); });
    }
    bool active = copy->activeSelf();
    // With its own flag off, Activate() inside Place() returns at once. SetActive() below then
    // starts the tree, or does nothing if the original was inactive.
    LifecycleAccess::SetActiveSelf(*copy, false);
    GameObject* raw = copy.get();
    LifecycleAccess::Place(copy, parent, nullptr);
    // Set after Place(), because a world position is converted through the new parent.
    if (position) raw->transform().SetPosition(*position);
    if (rotation) raw->transform().SetRotation(*rotation);
    raw->SetActive(active);
    return raw;
}

// With worldPositionStays the copy takes the original's world position and rotation, but its scale
// stays local. Otherwise, and for a template, the local values are used unchanged under the new
// parent.
GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (worldPositionStays && original && !original->IsTemplate()) {
        Vector3 p = original->transform().position();
        Quaternion q = original->transform().rotation();
        return CopyAndPlace(original, parent, &p, &q);
    }
    return CopyAndPlace(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    return CopyAndPlace(original, parent, &position, &rotation);
}

}  // namespace platform
