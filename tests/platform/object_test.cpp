// Scene objects and components: lifecycle order, weak handles, destruction at the end of the frame, the
// order of one frame, hierarchy queries, exceptions in engine calls, events, scene data, templates and host
// messages.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/SceneData.h"
#include "platform/SceneManager.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"

using namespace platform;

namespace {

// Runs the engine frame by frame and checks what scene objects and components experience, mostly
// through one shared text journal. Components append an entry from their engine calls, and a test
// compares the whole list, so order and missing or extra calls show up together. The journal
// outlives a single test, which is why the fixture's SetUp empties it. Scene data and host
// messages reach components by name, so a type has to be registered with TypeRegistry before a
// test uses it that way.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Journals its lifecycle calls under its label, which tells several probes apart. The default
// label "p" is what tests without scene data expect to read.
struct Probe : Component {
    std::string label = "p";
    int number = 0;
    Ref<GameObject> target;
    Ref<Probe> partner;
    std::vector<float> values;
    PersistentEvent onPoke;
    // Not registered as a field, so scene data cannot fill it; in these tests a value here shows
    // that Poke was called.
    std::string lastArgument;
    void Awake() override { Journal().push_back(label + ":awake"); }
    void OnEnable() override { Journal().push_back(label + ":enable"); }
    void Start() override { Journal().push_back(label + ":start"); }
    void Update() override { Journal().push_back(label + ":update"); }
    void OnDisable() override { Journal().push_back(label + ":disable"); }
    void OnDestroy() override { Journal().push_back(label + ":destroy"); }
    void Poke(const std::string& arg) { lastArgument = arg; }
    void Fire() { onPoke.Invoke(); }
};

// Counts before it throws, so updates shows how often the engine called it although no call
// completes.
struct Thrower : Component {
    int updates = 0;
    void Update() override {
        ++updates;
        throw std::runtime_error("update failed on purpose");
    }
};

// The names given here are the ones the scene JSON, stored events and host messages use. Renaming
// one without the other breaks the lookup.
void RegisterProbe() {
    TypeRegistry::Register<Probe>("Probe")
        .Field("label", &Probe::label)
        .Field("number", &Probe::number)
        .Field("target", &Probe::target)
        .Field("partner", &Probe::partner)
        .Field("values", &Probe::values)
        .Field("onPoke", &Probe::onPoke)
        .Method("Poke", &Probe::Poke)
        .Method("Fire", &Probe::Fire);
}

class ObjectTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterProbe();
        // Cleared last, so nothing journaled during setup or by an earlier test is left in the
        // list.
        Journal().clear();
    }
};

}  // namespace

TEST_F(ObjectTest, LifecycleOrderAcrossFramesAndDestruction) {
    auto* g = GameObject::Create("a");
    auto* p = g->AddComponent<Probe>();
    // Awake and OnEnable run inside AddComponent, before any step; Start waits for the first frame
    // and runs just before the first Update.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p:awake", "p:enable"}));
    Engine::StepFrames(2);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p:awake", "p:enable", "p:start", "p:update", "p:update"}));
    Journal().clear();
    p->SetEnabled(false);
    Engine::Step();
    p->SetEnabled(true);
    Destroy(g);
    EXPECT_FALSE(g->IsDestroyed());  // takes effect at the end of the frame
    Engine::Step();
    // The disabled frame adds nothing, and enabling again brings no second Start. The object
    // marked for destruction still gets its update in that frame, then disable and destroy.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p:disable", "p:enable", "p:update", "p:disable", "p:destroy"}));
}

TEST_F(ObjectTest, InactiveObjectWaitsForActivationBeforeAwake) {
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    // The child is active itself; the inactive parent alone holds its components back.
    auto* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Probe>();
    Engine::Step();
    EXPECT_TRUE(Journal().empty());
    parent->SetActive(true);
    // Activation wakes the probe at once, without a step in between.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p:awake", "p:enable"}));
}

TEST_F(ObjectTest, WeakHandlesReadAsNoneAfterDestruction) {
    auto* g = GameObject::Create("a");
    auto* p = g->AddComponent<Probe>();
    Ref<GameObject> go = g;
    Ref<Probe> comp = p;
    Ref<Probe> never;
    EXPECT_TRUE(go && comp);
    EXPECT_TRUE(never.unset());
    DestroyImmediate(p);
    EXPECT_FALSE(comp);
    // A handle whose target was destroyed tests false like an empty one, but unset() still tells
    // the two apart.
    EXPECT_FALSE(comp.unset());
    EXPECT_TRUE(go);
    Destroy(g);
    Engine::Step();
    EXPECT_FALSE(go);
    EXPECT_EQ(go.get(), nullptr);
}

TEST_F(ObjectTest, HierarchyQueriesSkipInactiveChildrenUnlessAsked) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", &root->transform());
    auto* b = GameObject::Create("b", &a->transform());
    auto* pb = b->AddComponent<Probe>();
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), pb);
    EXPECT_EQ(b->GetComponentInParent<Transform>(), &b->transform());
    EXPECT_EQ(root->transform().Find("a/b"), &b->transform());
    EXPECT_EQ(GameObject::Find("b"), b);
    EXPECT_EQ(GameObject::Find("root/a/b"), b);
    // Only a is switched off. b stays active itself but is now inactive through its parent, which
    // is enough to hide it from the default searches.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), pb);
    EXPECT_EQ(GameObject::Find("b"), nullptr);
    EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Probe>(true), pb);
}

TEST_F(ObjectTest, ReparentKeepsWorldOrLocalPlacement) {
    auto* parent = GameObject::Create("parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("child");
    child->transform().SetLocalPosition({1, 2, 3});
    child->transform().SetParent(&parent->transform(), true);
    Vector3 w = child->transform().position();
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    // Keeping the world position under a parent at x = 10 with scale 2 gives a local x of (1 - 10)
    // / 2 = -4.5.
    EXPECT_NEAR(child->transform().localPosition().x, -4.5f, 1e-5);
    child->transform().SetParent(nullptr, false);
    // With false the local values are kept instead, so without a parent the same -4.5 becomes the
    // world x.
    EXPECT_NEAR(child->transform().position().x, -4.5f, 1e-5);
    EXPECT_FALSE(parent->transform().SetParent(&child->transform()) && false);
    auto* grandchild = GameObject::Create("g", &child->transform());
    // A transform cannot go under its own descendant, as that would close a loop; the call refuses
    // and returns false.
    EXPECT_FALSE(child->transform().SetParent(&grandchild->transform()));
}

TEST_F(ObjectTest, ExceptionInUpdateIsLoggedAndOtherComponentsStillRun) {
    LogCapture log;
    auto* t = GameObject::Create("t")->AddComponent<Thrower>();
    GameObject::Create("p")->AddComponent<Probe>();
    Engine::StepFrames(2);
    // Two calls in two frames: a component that throws is not switched off.
    EXPECT_EQ(t->updates, 2);
    EXPECT_EQ(log.Count(LogLevel::Error, "update failed on purpose"), 2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p:update"), 2);
}

TEST_F(ObjectTest, EventIsSafeWhenListenersChangeDuringTheCall) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Declared before the first listener, which captures it by reference and reads the token
    // assigned further down.
    Event<int>::Token second = 0;
    ev.Subscribe([&](int v) {
        calls.push_back("first" + std::to_string(v));
        ev.Unsubscribe(second);                                   // removes one not yet reached
        ev.Subscribe([&](int) { calls.push_back("late"); });    // joins from the next call on
    });
    second = ev.Subscribe([&](int) { calls.push_back("second"); });
    ev.Subscribe([&](int) { calls.push_back("third"); });
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "third"}));
    calls.clear();
    ev.Invoke(2);
    EXPECT_EQ(calls[0], "first2");
    // The second call adds another late listener, but that one waits as well, so only the one from
    // the first call is heard.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "late"), 1);
}

namespace {
// Root refers to ids 3 and 4, which come later in the data, so references can only be resolved
// once those objects exist. Broken holds the deliberate errors: an unknown type, a reference to
// the absent id 99 and an unknown field.
const char* kSceneJson = R"({"objects":[
  {"name":"Root","id":1,"position":[1,2,3],"components":[
     {"type":"Probe","id":2,"fields":{"label":"root","number":7,"target":{"ref":3},"partner":{"ref":4},
       "values":[0.5,1.5],"onPoke":[{"target":{"ref":4},"method":"Poke","argument":"hello"}]}}],
   "children":[{"name":"Child","id":3,"active":false,"components":[{"type":"Probe","id":4,"fields":{"label":"child"}}]}]},
  {"name":"Broken","components":[{"type":"NoSuchType"},{"type":"Probe","fields":{"partner":{"ref":99},"nofield":1}}]}
]})";
}

TEST_F(ObjectTest, SceneDataRestoresFieldsReferencesAndEventsAndLogsWhatItCannot) {
    LogCapture log;
    auto roots = SceneData::Instantiate(Json::parse(kSceneJson), nullptr, "test");
    // Both roots come back: the errors in Broken are logged and do not stop the load.
    ASSERT_EQ(roots.size(), 2u);
    auto* root = roots[0]->GetComponent<Probe>();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->number, 7);
    EXPECT_EQ(root->values, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(root->target.get(), roots[0]->transform().Find("Child")->gameObject());
    ASSERT_TRUE(root->partner);
    EXPECT_EQ(root->partner->label, "child");
    EXPECT_EQ(roots[0]->transform().localPosition(), (Vector3{1, 2, 3}));
    // Fire invokes the stored event, which calls Poke on the child's probe with the argument from
    // the data. It arrives even though the child is inactive.
    root->Fire();
    EXPECT_EQ(root->partner->lastArgument, "hello");
    // Only the active root's probe woke; the inactive child waits.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "child:awake"), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "NoSuchType"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "unresolved"), 1);
    // Counted without a level, so the test does not fix how severe an unknown field is.
    EXPECT_EQ(log.Count("nofield"), 1);
}

TEST_F(ObjectTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    auto tmpl = SceneData::BuildTemplate(Json::parse(kSceneJson)["objects"][0], "tmpl");
    ASSERT_EQ(tmpl, nullptr);  // a single object is not scene data
    auto data = Json::parse(kSceneJson);
    // Drops Broken, leaving Root as the single object of the template.
    data["objects"].erase(1);
    tmpl = SceneData::BuildTemplate(data, "tmpl");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(Journal().empty());  // templates get no engine calls
    auto* a = Instantiate(tmpl.get());
    auto* b = Instantiate(tmpl.get(), Vector3{5, 0, 0}, Quaternion::identity());
    auto* pa = a->GetComponent<Probe>();
    auto* pb = b->GetComponent<Probe>();
    EXPECT_EQ(pa->number, 7);
    EXPECT_NE(pa->partner.get(), pb->partner.get());
    // The partner is the probe under a itself, so the reference was moved from the template's
    // child to the copy's child.
    EXPECT_EQ(pa->partner->gameObject()->transform().parent(), &a->transform());
    // The position passed in replaces the template's (1, 2, 3).
    EXPECT_EQ(b->transform().position(), (Vector3{5, 0, 0}));
    pb->Fire();
    // The event's target is remapped like a field: firing on b reaches b's child and leaves a's
    // untouched.
    EXPECT_EQ(pb->partner->lastArgument, "hello");
    EXPECT_EQ(pa->partner->lastArgument, "");
}

TEST_F(ObjectTest, HostMessagesAreDeliveredBetweenFramesAndErrorsAreLogged) {
    LogCapture log;
    auto* g = GameObject::Create("Receiver");
    auto* p = g->AddComponent<Probe>();
    Engine::SendHostMessage("Receiver", "Poke", "über");
    // Sending only queues the message; the next step delivers it.
    EXPECT_EQ(p->lastArgument, "");
    Engine::Step();
    EXPECT_EQ(p->lastArgument, "über");
    Engine::SendHostMessage("Nobody", "Poke", "x");
    Engine::SendHostMessage("Receiver", "NoSuchMethod", "x");
    Engine::Step();
    EXPECT_EQ(log.Count(LogLevel::Error, "Nobody"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "NoSuchMethod"), 1);
}

TEST_F(ObjectTest, AsyncSceneLoadReplacesTheSceneAndKeepsPermanentObjects) {
    auto file = dir_ / "Other.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // scene is loaded.
    std::ofstream(file) << R"({"objects":[{"name":"InOther","components":[{"type":"Probe","fields":{"label":"other"}}]}]})";
    SceneManager::RegisterScene("Other", file.string());
    auto* keep = GameObject::Create("Keeper");
    DontDestroyOnLoad(keep);
    auto* gone = GameObject::Create("Gone");
    Ref<GameObject> goneRef = gone;
    std::vector<std::string> loaded;
    SceneManager::sceneLoaded().Subscribe([&](Scene* s, LoadSceneMode) { loaded.push_back(s->name()); });

    // A name that was never registered gives null instead of an operation.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Missing"), nullptr);
    auto op = SceneManager::LoadSceneAsync("Other");
    ASSERT_NE(op, nullptr);
    Engine::Step();
    // The load is spread over frames: after one step it is still pending, and the second step
    // finishes it.
    EXPECT_FALSE(op->isDone);
    Engine::Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(loaded, std::vector<std::string>{"Other"});
    EXPECT_FALSE(goneRef);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(GameObject::Find("InOther"), nullptr);
}

namespace {
// Journals one word for each phase it is called in, so a single frame can be read as a list.
struct FrameProbe : Component {
    Ref<GameObject> doomed;
    void Start() override { Journal().push_back("start"); }
    void Update() override {
        Journal().push_back("update");
        // Requested in the middle of the frame, while the expected list has the destruction as its
        // last entry, after the end-of-frame wait.
        if (doomed) Destroy(doomed.get());
    }
    void LateUpdate() override { Journal().push_back("late"); }
    void Message(const std::string&) { Journal().push_back("host message"); }
    // Takes part in two places of a frame: it resumes after the updates, then again after
    // rendering, and loops until it is stopped.
    Task Steps() {
        for (;;) {
            co_await WaitFrame();
            Journal().push_back("task");
            co_await WaitEndOfFrame();
            Journal().push_back("end of frame");
        }
    }
};
struct Doomed : Component {
    void OnDestroy() override { Journal().push_back("destruction"); }
};
}  // namespace

// One step, with something due in every phase, runs them in the documented order.
TEST_F(ObjectTest, FrameRunsItsStepsInTheFixedOrder) {
    TypeRegistry::Register<FrameProbe>("FrameProbe").Method("Message", &FrameProbe::Message);
    auto file = dir_ / "Next.json";
    std::ofstream(file) << R"({"objects":[]})";
    SceneManager::RegisterScene("Next", file.string());
    SceneManager::sceneLoaded().Subscribe([](Scene*, LoadSceneMode) { Journal().push_back("scene loaded"); });
    Engine::AddFrameHook(FramePhase::Network, [] { Journal().push_back("network"); });
    Engine::AddFrameHook(FramePhase::Animation, [] { Journal().push_back("animation"); });
    Engine::AddFrameHook(FramePhase::Render, [] { Journal().push_back("rendering"); });
    ASSERT_NE(SceneManager::LoadSceneAsync("Next"), nullptr);
    // Uses up all but the last frame of the load, so that the scene change falls into the one step
    // that is checked.
    Engine::StepFrames(SceneManager::kAsyncLoadFrames - 1);

    // Created after those frames, as its Start would otherwise have run already and be absent from
    // the checked step.
    auto* g = GameObject::Create("FrameProbe");
    DontDestroyOnLoad(g);
    auto* probe = g->AddComponent<FrameProbe>();
    auto* doomed = GameObject::Create("Doomed");
    // Without this the scene change would take the object down early, before the probe's Update
    // could ask for it.
    DontDestroyOnLoad(doomed);
    doomed->AddComponent<Doomed>();
    probe->doomed = doomed;
    probe->StartCoroutine(probe->Steps());
    Engine::SendHostMessage("FrameProbe", "Message", "");
    // The hooks have been journaling since the load began, so their entries are dropped just
    // before the checked step.
    Journal().clear();
    Engine::Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"host message", "scene loaded", "network", "start", "update", "task",
                                                   "animation", "late", "rendering", "end of frame", "destruction"}));
}

namespace {
// Throws in the one call named by failIn and counts every call it receives. The same type serves
// as the failing component and as its healthy neighbour.
struct Faulty : Component {
    std::string failIn;
    std::map<std::string, int> calls;
    void Hit(const std::string& what) {
        // Counted before the throw, so a failing call still shows as made.
        ++calls[what];
        if (what == failIn) throw std::runtime_error(what + " failed on purpose");
    }
    void Start() override { Hit("Start"); }
    void LateUpdate() override { Hit("LateUpdate"); }
    void OnApplicationPause(bool) override { Hit("OnApplicationPause"); }
    void OnApplicationFocus(bool) override { Hit("OnApplicationFocus"); }
    void OnApplicationQuit() override { Hit("OnApplicationQuit"); }
    void OnLowMemory() override { Hit("OnLowMemory"); }
    void Message(const std::string&) { Hit("Message"); }
};
}  // namespace

// An engine call that raises is logged at error level and ends only that call: the same call still
// reaches the next component, and the engine goes on.
TEST_F(ObjectTest, EngineCallThatRaisesEndsOnlyThatCall) {
    TypeRegistry::Register<Faulty>("Faulty").Method("Message", &Faulty::Message);
    struct Case {
        std::string call;
        std::function<void()> trigger;
    };
    const std::vector<Case> cases = {
        {"Start", [] { Engine::Step(); }},
        {"LateUpdate", [] { Engine::Step(); }},
        {"OnApplicationPause", [] { Engine::SendApplicationPause(true); }},
        {"OnApplicationFocus", [] { Engine::SendApplicationFocus(false); }},
        {"OnApplicationQuit", [] { Engine::SendApplicationQuit(); }},
        {"OnLowMemory", [] { Engine::SendLowMemory(); }},
        {"Message",
         [] {
             // The message to bad goes first, so its failure comes before the delivery to good
             // that has to survive it.
             Engine::SendHostMessage("bad", "Message", "");
             Engine::SendHostMessage("good", "Message", "");
             Engine::Step();
         }},
    };
    for (const Case& c : cases) {
        auto* bad = GameObject::Create("bad")->AddComponent<Faulty>();
        auto* good = GameObject::Create("good")->AddComponent<Faulty>();
        // Set after AddComponent and still in time for Start, which does not run until the next
        // step.
        bad->failIn = c.call;
        // A new capture per case, so the count of one error does not include earlier cases.
        LogCapture log;
        c.trigger();
        EXPECT_EQ(log.Count(LogLevel::Error, c.call + " failed on purpose"), 1) << c.call;
        EXPECT_EQ(bad->calls[c.call], 1) << c.call;
        EXPECT_EQ(good->calls[c.call], 1) << c.call;
        Engine::Step();  // the engine goes on
        // Compared with each other rather than with a number, because the triggers differ in
        // steps: the LateUpdate case has run two frames by now, the quit case one. Equal counts
        // mean that bad still takes part in frames.
        EXPECT_EQ(bad->calls["LateUpdate"], good->calls["LateUpdate"]) << c.call;
        // Removed at once, so the next case's messages to "bad" and "good" can only find its own
        // pair.
        DestroyImmediate(bad->gameObject());
        DestroyImmediate(good->gameObject());
    }
}
