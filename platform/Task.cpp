/*
 * Runs coroutines as tasks of the frame loop, each owned by a component. Start makes a record and
 * runs the coroutine to its first wait; the wait reaches RegisterWait, which fills in the record
 * that currentTask points to, and RunDue later resumes the leaf of each record that has come due.
 * Tasks end in Finish, which marks the record dead and frees the coroutine, while the record
 * itself stays listed until RunDue compacts the list or Clear empties it.
 */
#include "platform/Task.h"

#include <algorithm>
#include <unordered_map>

#include "platform/EngineState.h"
#include "platform/Log.h"

namespace platform {
namespace {

// Absorbs rounding in summed frame times: ten additions of 0.1 give 0.9999999999999999, which
// would miss a deadline of 1 by a frame.
constexpr double kTimeEpsilon = 1e-9;

void Finish(TaskRecord& rec) {
    if (rec.dead) return;
    // Set before the frame is destroyed, so a destructor in it that stops this task again finds
    // nothing to do.
    rec.dead = true;
    if (rec.root) {
        if (rec.root.done() && rec.root.promise().error) {
            try {
                std::rethrow_exception(rec.root.promise().error);
            } catch (const std::exception& ex) {
                Log::Error(std::string("Task failed: ") + ex.what());
            } catch (...) {
                Log::Error("Task failed with an unknown exception");
            }
        }
        rec.root.destroy();
        rec.root = {};
    }
    rec.leaf = {};
    rec.condition = nullptr;
}

// Resumes a record's leaf coroutine with the record as the current task.
void Resume(const std::shared_ptr<TaskRecord>& rec, std::coroutine_handle<> h) {
    auto& e = E();
    auto owner = rec->owner.lock();
    if (!owner || owner->IsDestroyed()) {
        Finish(*rec);
        return;
    }
    // Keeps the object alive through the resume, even if the task destroys it.
    std::shared_ptr<GameObject> keepObject = owner->gameObject() ? owner->gameObject()->shared_from_this() : nullptr;
    // A task may start another, which nests this call; restoring the outer record lets its later
    // waits register on the right one.
    TaskRecord* previous = e.currentTask;
    e.currentTask = rec.get();
    rec->running = true;
    // RegisterWait overwrites this, so None after a suspension means that no wait was registered.
    rec->kind = WaitKind::None;
    h.resume();
    rec->running = false;
    e.currentTask = previous;
    // A stop asked for while the coroutine ran takes effect here, because a running coroutine must
    // not be destroyed.
    if (rec->root.done() || rec->stopped) {
        Finish(*rec);
    } else if (rec->kind == WaitKind::None) {
        Log::Error("Task suspended on something the frame loop cannot resume; it is dropped");
        Finish(*rec);
    }
}

bool Due(const TaskRecord& r, bool endOfFrame) {
    auto& e = E();
    if (r.dead || r.running) return false;
    if (endOfFrame) {
        // A wait made earlier in frame 7 ends in that frame's pass; one made during the pass
        // itself ends in frame 8.
        return r.kind == WaitKind::EndOfFrame && (r.registeredFrame < e.frameCount || !r.registeredInEndOfFrame);
    }
    // Other waits last at least until the next frame, even one of zero seconds.
    if (r.registeredFrame >= e.frameCount) return false;
    switch (r.kind) {
        case WaitKind::Frame: return true;
        case WaitKind::Seconds: return e.time + kTimeEpsilon >= r.deadline;
        case WaitKind::RealSeconds: return e.realtime + kTimeEpsilon >= r.deadline;
        case WaitKind::Until: {
            bool ok = false;
            Engine::Guard("task condition", [&] { ok = r.condition(); });
            return ok;
        }
        default: return false;
    }
}

void Compact() {
    auto& t = E().tasks;
    t.erase(std::remove_if(t.begin(), t.end(), [](auto& r) { return r->dead; }), t.end());
}

}  // namespace

void detail::RegisterWait(std::coroutine_handle<> leaf, WaitKind kind, double amount, std::function<bool()> condition) {
    auto& e = E();
    TaskRecord* rec = e.currentTask;
    if (!rec) {
        Log::Error("A task waited outside the frame loop; it will not resume");
        return;
    }
    rec->leaf = leaf;
    rec->kind = kind;
    rec->registeredFrame = e.frameCount;
    rec->registeredInEndOfFrame = e.phase == RunPhase::EndOfFrame;
    rec->condition = std::move(condition);
    if (kind == WaitKind::Seconds) rec->deadline = e.time + amount;
    else if (kind == WaitKind::RealSeconds) rec->deadline = e.realtime + amount;
}

namespace {
std::unordered_map<uint64_t, std::function<bool()>>& Stash() {
    static std::unordered_map<uint64_t, std::function<bool()>> stash;
    return stash;
}
}  // namespace

uint64_t detail::StashCondition(std::function<bool()> condition) {
    static uint64_t next = 0;
    Stash()[++next] = std::move(condition);
    return next;
}

bool detail::EvaluateStashedCondition(uint64_t slot) {
    auto it = Stash().find(slot);
    if (it == Stash().end()) return true;
    bool ok = false;
    Engine::Guard("task condition", [&] { ok = it->second(); });
    // Erased by slot, not iterator: the condition may stash another one, and a rehash invalidates
    // iterators.
    if (ok) Stash().erase(slot);
    return ok;
}

void detail::RegisterStashedWait(std::coroutine_handle<> leaf, uint64_t slot) {
    std::function<bool()> condition;
    if (auto it = Stash().find(slot); it != Stash().end()) {
        condition = std::move(it->second);
        Stash().erase(it);
    }
    // With no condition left for the slot, the task simply resumes in a later frame.
    if (!condition) condition = [] { return true; };
    RegisterWait(leaf, WaitKind::Until, 0, std::move(condition));
}

namespace scheduler {

TaskHandle Start(Component& owner, Task task) {
    auto& e = E();
    auto rec = std::make_shared<TaskRecord>();
    rec->id = ++e.nextTaskId;
    rec->owner = owner.weak_from_this();
    rec->root = task.Release();
    // Listed before the first run, so a stop requested during that run finds it.
    e.tasks.push_back(rec);
    Resume(rec, rec->root);
    return rec->dead ? TaskHandle{} : TaskHandle{rec->id};
}

void Stop(uint64_t id) {
    for (auto& rec : E().tasks)
        if (rec->id == id && !rec->dead) {
            if (rec->running) rec->stopped = true;
            else Finish(*rec);
        }
}

void StopAllOf(const Component* owner) {
    for (auto& rec : E().tasks) {
        if (rec->dead) continue;
        auto o = rec->owner.lock();
        // Records whose owner is already gone are ended too.
        if (o.get() != owner && o) continue;
        if (rec->running) rec->stopped = true;
        else Finish(*rec);
    }
}

void RunDue(bool endOfFrame) {
    // Resumed tasks may add to the list, so a copy is walked; Due is checked at each turn, which
    // skips tasks stopped earlier in the pass.
    auto snapshot = E().tasks;
    for (auto& rec : snapshot)
        if (Due(*rec, endOfFrame)) Resume(rec, rec->leaf);
    Compact();
}

void Clear() {
    // Moved out first, so destructors run by Finish cannot alter the list being walked.
    auto all = std::move(E().tasks);
    E().tasks.clear();
    for (auto& rec : all) {
        rec->running = false;
        Finish(*rec);
    }
}

size_t Count() {
    size_t n = 0;
    for (auto& rec : E().tasks)
        if (!rec->dead) ++n;
    return n;
}

}  // namespace scheduler
}  // namespace platform
