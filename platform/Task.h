#pragma once
// Frame-stepped tasks on C++20 coroutines.
//
//   platform::Task Blink(Ref<GameObject> target) {
//       co_await platform::WaitSeconds(0.3f);
//       if (target) target->SetActive(false);
//   }
//   component->StartCoroutine(Blink(gameObject()));
//
// A task started by Component::StartCoroutine runs at once up to its first wait, then resumes in the frame
// loop: WaitFrame in the next frame's task step; WaitSeconds / WaitRealSeconds in the first task step whose
// engine (real) time has reached the deadline, never in the frame they were asked; WaitEndOfFrame at the end
// of the current frame; WaitUntil checks its condition at once and then once a frame; `co_await OtherTask()`
// runs the inner task at once and resumes the outer one in the frame the inner one ends.
// A task dies with its component (and when its object is deactivated); an exception ends only that task and
// is logged at error level. Lambda coroutines must not capture what they use after their first wait.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

class Task {
public:
    struct promise_type {
        std::exception_ptr error;
        std::coroutine_handle<> continuation;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a task runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

    // Takes the coroutine out of the Task (the scheduler owns it afterwards).
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

// Identifies a started task; 0 is no task.
struct TaskHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TaskHandle a, TaskHandle b) { return a.id == b.id; }
};

enum class WaitKind { None, Frame, Seconds, RealSeconds, EndOfFrame, Until };

namespace detail {
// Registers the wait of the task that is running now; the scheduler resumes `leaf` when it is due.
void RegisterWait(std::coroutine_handle<> leaf, WaitKind kind, double amount, std::function<bool()> condition);
}

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::RegisterWait(h, WaitKind::Frame, 0, {}); }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    explicit WaitSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::RegisterWait(h, WaitKind::Seconds, seconds, {}); }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    explicit WaitRealSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::RegisterWait(h, WaitKind::RealSeconds, seconds, {}); }
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::RegisterWait(h, WaitKind::EndOfFrame, 0, {}); }
    void await_resume() const noexcept {}
};

// g++ 12 destroys the temporaries of a `co_await` expression twice. The condition is therefore moved at once
// into a slot of the scheduler and the awaiter itself holds only the slot's number, so the second destruction
// finds nothing to free. The same bug hits a lambda captured by value and passed as a temporary argument to
// an awaited task (`co_await Load([p] {...})`): name such a lambda first.
namespace detail {
uint64_t StashCondition(std::function<bool()> condition);
bool EvaluateStashedCondition(uint64_t slot);          // true also drops the slot
void RegisterStashedWait(std::coroutine_handle<> leaf, uint64_t slot);
}  // namespace detail

struct WaitUntil {
    template <class F>
    explicit WaitUntil(F&& condition) : slot(detail::StashCondition(std::function<bool()>(std::forward<F>(condition)))) {}
    uint64_t slot;
    bool await_ready() const { return detail::EvaluateStashedCondition(slot); }
    void await_suspend(std::coroutine_handle<> h) const { detail::RegisterStashedWait(h, slot); }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    template <class F>
    explicit WaitWhile(F&& condition)
        : slot(detail::StashCondition([c = std::function<bool()>(std::forward<F>(condition))] { return !c(); })) {}
    uint64_t slot;
    bool await_ready() const { return detail::EvaluateStashedCondition(slot); }
    void await_suspend(std::coroutine_handle<> h) const { detail::RegisterStashedWait(h, slot); }
    void await_resume() const noexcept {}
};

}  // namespace platform
