// Frame-stepped tasks: each kind of wait counted in frames on the fixed clock, stopping, dying with the
// component or its object, nesting and exceptions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EngineFixture.h"
#include "platform/Object.h"
#include "platform/Task.h"

using namespace platform;

namespace {

// Owner of the tasks under test and their logbook. The coroutines below keep a raw pointer to it
// and write a frame number at each point they reach, so a test checks timing by comparing marks
// with the frame in which it started the task.
struct Runner : Component {
    std::vector<int> marks;  // frame numbers at which the task reached a mark
    void Mark() { marks.push_back(Time::frameCount()); }
};

// Leaves n + 1 marks when it runs to its end: one before the first wait and one after each wait.
Task WaitFrames(Runner* r, int n) {
    r->Mark();
    for (int i = 0; i < n; ++i) {
        co_await WaitFrame();
        r->Mark();
    }
}

// The first mark is the starting frame and the second the frame the wait ended, so their
// difference is the wait in frames.
Task WaitSecondsTask(Runner* r, double s) {
    r->Mark();
    co_await WaitSeconds(s);
    r->Mark();
}

// Marks just the end of the wait, so the test reads marks[0] and takes the starting frame itself.
Task WaitRealTask(Runner* r, double s) {
    co_await WaitRealSeconds(s);
    r->Mark();
}

// Writes to the list OrderProbe also writes to, so the order of the entries shows which ran first.
// The list belongs to the test and must outlive the task.
Task EndOfFrameTask(Runner* r, std::vector<std::string>* order) {
    co_await WaitEndOfFrame();
    order->push_back("end");
    r->Mark();
}

// order has to be set before the first LateUpdate, which follows it without a null check.
struct OrderProbe : Component {
    std::vector<std::string>* order = nullptr;
    void LateUpdate() override { order->push_back("late"); }
};

// Takes the flag by pointer so that the condition sees changes the test makes while the task
// waits.
Task UntilTask(Runner* r, const bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    r->Mark();
}

// Two frame waits put the mark two frames after the start.
Task Inner(Runner* r) {
    co_await WaitFrame();
    co_await WaitFrame();
    r->Mark();
}

// Starts Inner by awaiting it and goes on only when Inner has ended.
Task Outer(Runner* r) {
    co_await Inner(r);
    r->Mark();  // same frame as the inner end
    co_await WaitFrame();
    r->Mark();
}

// The mark before the throw shows that the task got past its wait and ended by the exception, not
// earlier.
Task Throws(Runner* r) {
    co_await WaitFrame();
    r->Mark();
    throw std::runtime_error("boom in task");
}

// The child's exception comes out of the co_await, as from a plain call. The mark after the catch
// shows that the parent runs on.
Task CatchesChild(Runner* r, bool* caught) {
    try {
        co_await Throws(r);
    } catch (const std::runtime_error&) {
        *caught = true;
    }
    r->Mark();
}

}  // namespace

TEST_F(EngineTest, TaskRunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    auto* r = GameObject::Create("runner")->AddComponent<Runner>();
    int startFrame = Time::frameCount();
    r->StartCoroutine(WaitFrames(r, 3));
    // Already marked before any Step: StartCoroutine itself runs the body up to its first wait.
    ASSERT_EQ(r->marks, std::vector<int>{startFrame});
    Engine::StepFrames(3);
    EXPECT_EQ(r->marks, (std::vector<int>{startFrame, startFrame + 1, startFrame + 2, startFrame + 3}));
}

TEST_F(EngineTest, TaskWaitSecondsCountsFramesOnTheFixedClock) {
    // At 1/30 s per frame, 0.2 s started at t=0 is due in the frame whose time reaches 0.2 (frame 6),
    // never in the frame the wait was asked, even for zero seconds.
    struct Case {
        double seconds;
        int frames;
    };
    // At 30 frames a second 0.21 s is 6.3 frames, so the wait ends in the seventh; zero seconds
    // still costs one frame.
    for (Case c : {Case{0.2, 6}, Case{0.0, 1}, Case{1.0, 30}, Case{0.21, 7}}) {
        auto* r = GameObject::Create("runner")->AddComponent<Runner>();
        // The frame count runs on from case to case, so each case measures from its own start.
        int start = Time::frameCount();
        r->StartCoroutine(WaitSecondsTask(r, c.seconds));
        // Two spare frames let a wait that ends late still leave its mark, so the failure shows
        // the wrong count.
        Engine::StepFrames(c.frames + 2);
        ASSERT_EQ(r->marks.size(), 2u) << c.seconds;
        EXPECT_EQ(r->marks[1] - start, c.frames) << c.seconds;
        Destroy(r->gameObject());
    }
}

TEST_F(EngineTest, TaskRealSecondsFollowTheFixedClockInFixedMode) {
    auto* r = GameObject::Create("runner")->AddComponent<Runner>();
    int start = Time::frameCount();
    r->StartCoroutine(WaitRealTask(r, 0.5));
    // 0.5 s at 1/30 s a frame is 15 frames; the 20 leave room for a late end.
    Engine::StepFrames(20);
    ASSERT_EQ(r->marks.size(), 1u);
    EXPECT_EQ(r->marks[0] - start, 15);
}

TEST_F(EngineTest, TaskEndOfFrameRunsAfterLateUpdateOfTheSameFrame) {
    std::vector<std::string> order;
    auto* g = GameObject::Create("runner");
    auto* r = g->AddComponent<Runner>();
    g->AddComponent<OrderProbe>()->order = &order;
    // Lets the probe start and write its first entry, which is then cleared, so that the next
    // frame alone fills the list.
    Engine::Step();  // probe started
    order.clear();
    int frame = Time::frameCount();
    r->StartCoroutine(EndOfFrameTask(r, &order));
    Engine::Step();
    EXPECT_EQ(order, (std::vector<std::string>{"late", "end"}));
    EXPECT_EQ(r->marks, std::vector<int>{frame + 1});
}

TEST_F(EngineTest, TaskWaitUntilChecksAtOnceThenOncePerFrame) {
    auto* r = GameObject::Create("runner")->AddComponent<Runner>();
    bool flag = true;
    int start = Time::frameCount();
    r->StartCoroutine(UntilTask(r, &flag));
    EXPECT_EQ(r->marks, std::vector<int>{start});  // true at once: no wait at all

    flag = false;
    // Started in the same frame as the first task, since no Step has run between. Three frames
    // pass with the flag false, and the fourth sees it true: start + 4.
    r->StartCoroutine(UntilTask(r, &flag));
    Engine::StepFrames(3);
    EXPECT_EQ(r->marks.size(), 1u);
    flag = true;
    Engine::Step();
    EXPECT_EQ(r->marks, (std::vector<int>{start, start + 4}));
}

TEST_F(EngineTest, TaskAwaitingTaskResumesInTheFrameTheInnerEnds) {
    auto* r = GameObject::Create("runner")->AddComponent<Runner>();
    int start = Time::frameCount();
    r->StartCoroutine(Outer(r));
    Engine::StepFrames(4);
    // Inner's mark and Outer's first share start + 2, because handing back to the awaiting task
    // costs no frame; Outer's own wait gives start + 3.
    EXPECT_EQ(r->marks, (std::vector<int>{start + 2, start + 2, start + 3}));
}

TEST_F(EngineTest, TaskStopAloneOrAllLeavesOthersRunning) {
    auto* r = GameObject::Create("runner")->AddComponent<Runner>();
    auto* other = GameObject::Create("other")->AddComponent<Runner>();
    TaskHandle a = r->StartCoroutine(WaitFrames(r, 10));
    r->StartCoroutine(WaitFrames(r, 10));
    other->StartCoroutine(WaitFrames(other, 10));
    // The handle stops one task and leaves the second on the same component running.
    r->StopCoroutine(a);
    Engine::Step();
    EXPECT_EQ(r->marks.size(), 3u);  // two starts + one step of the survivor
    r->StopAllCoroutines();
    Engine::StepFrames(2);
    EXPECT_EQ(r->marks.size(), 3u);
    // One mark at the start and one in each of the three frames: stopping all tasks of one
    // component does not reach another's.
    EXPECT_EQ(other->marks.size(), 4u);
}

TEST_F(EngineTest, TaskDiesWithItsComponentAndWithItsObjectsDeactivation) {
    auto* g = GameObject::Create("runner");
    auto* r = g->AddComponent<Runner>();
    std::vector<int>* marks = &r->marks;
    (void)marks;
    // A Ref turns false once its object is destroyed, so it can be tested where the raw pointer r
    // no longer may be used.
    Ref<Runner> ref = r;
    r->StartCoroutine(WaitFrames(r, 10));
    Destroy(g);
    Engine::Step();  // the task still steps in the frame of the Destroy call
    EXPECT_FALSE(ref);
    Engine::StepFrames(3);  // no crash: the task died with the component

    auto* h = GameObject::Create("runner2");
    auto* r2 = h->AddComponent<Runner>();
    r2->StartCoroutine(WaitFrames(r2, 10));
    // Deactivation ends the task for good, so the single mark is the one from its start.
    h->SetActive(false);
    Engine::StepFrames(2);
    EXPECT_EQ(r2->marks.size(), 1u);
    h->SetActive(true);
    Engine::StepFrames(2);
    EXPECT_EQ(r2->marks.size(), 1u);  // not resumed by reactivation
}

TEST_F(EngineTest, TaskCannotStartOnAnInactiveObject) {
    platform::LogCapture log;
    auto* g = GameObject::Create("sleeper");
    auto* r = g->AddComponent<Runner>();
    g->SetActive(false);
    // The refused start returns a handle that tests false. WaitFrames marks before its first wait,
    // so the empty list shows that creating the Task runs none of its body.
    EXPECT_FALSE(r->StartCoroutine(WaitFrames(r, 1)));
    EXPECT_TRUE(r->marks.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "inactive"), 1);
}

TEST_F(EngineTest, TaskExceptionEndsOnlyThatTaskAndIsLogged) {
    platform::LogCapture log;
    auto* r = GameObject::Create("runner")->AddComponent<Runner>();
    r->StartCoroutine(Throws(r));
    r->StartCoroutine(WaitFrames(r, 3));
    Engine::StepFrames(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "boom in task"), 1);
    // One mark from Throws, one from the start of WaitFrames and three from its frames: the
    // exception did not disturb its neighbour on the same component.
    EXPECT_EQ(r->marks.size(), 1u + 1u + 3u);

    bool caught = false;
    r->StartCoroutine(CatchesChild(r, &caught));
    Engine::StepFrames(2);
    EXPECT_TRUE(caught);
    EXPECT_EQ(log.Count(LogLevel::Error, "boom in task"), 1);  // handled by the parent: not logged
}

TEST_F(EngineTest, TaskStoppingItselfWhileRunningIsSafe) {
    struct SelfStop : Component {
        int steps = 0;
        Task Run() {
            ++steps;
            // Called from inside the running body, which goes on to its next co_await and is not
            // resumed after it, so steps stays 1.
            StopAllCoroutines();
            co_await WaitFrame();
            ++steps;
        }
    };
    auto* s = GameObject::Create("s")->AddComponent<SelfStop>();
    s->StartCoroutine(s->Run());
    Engine::StepFrames(2);
    EXPECT_EQ(s->steps, 1);
}

namespace {
// At namespace scope, so the conditions read it without a capture and the test can open one wait
// at a time.
int gate = 0;
Task WaitsOnOwningLambdas(Runner* r, std::shared_ptr<int> shared) {
    // Conditions that own heap memory, written as temporaries in the co_await expression.
    co_await WaitUntil([shared] { return gate > 0 && *shared == 5; });
    r->Mark();
    // 64 characters are more than the usual small-string buffers hold, so this condition owns heap
    // memory, as the first does through its shared pointer.
    co_await WaitWhile([text = std::string(64, 'x')] { return text.size() == 64 && gate < 2; });
    r->Mark();
}
}  // namespace

// The sanitizer build catches a double free here if an awaiter owns its condition.
TEST_F(EngineTest, TaskConditionsThatOwnMemoryAreFreedOnce) {
    auto* r = GameObject::Create("runner")->AddComponent<Runner>();
    // The variable outlives a single run of the test, so a repeated run would otherwise start with
    // the gate at 2.
    gate = 0;
    r->StartCoroutine(WaitsOnOwningLambdas(r, std::make_shared<int>(5)));
    Engine::StepFrames(2);
    EXPECT_TRUE(r->marks.empty());
    // At 1 the first condition holds and the second wait still blocks; at 2 the second one ends
    // too. Each stage therefore adds exactly one mark.
    gate = 1;
    Engine::StepFrames(2);
    EXPECT_EQ(r->marks.size(), 1u);
    gate = 2;
    Engine::StepFrames(2);
    EXPECT_EQ(r->marks.size(), 2u);
}
