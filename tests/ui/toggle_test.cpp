// Toggles and toggle groups: which listeners fire, with which values, in which order.
#include "ui/UiFixture.h"

namespace uitest {
namespace {

// Checks which toggles of a group end up on and what their listeners hear, after direct calls,
// taps, scene loading, destruction and copying. Build sets up a known start with A on and an empty
// log; a test then acts and compares the log, in order, and the States string with what it
// expects. The tests that load a scene from JSON skip Build and look their toggles up by name.
// Tests that loop over a table shut the engine down and boot it again after each case, so no
// object is carried from one case to the next.
class ToggleGroups : public UiTest {
protected:
    // Three toggles A, B, C in one group under a canvas; A starts on. Listeners log "A:1", "B:0", ...
    void Build(bool allowSwitchOff) {
        GameObject* canvas = MakeCanvas();
        groupObject = MakeRect("Group", canvas, {0, 0}, {300, 100})->gameObject();
        group = groupObject->AddComponent<ToggleGroup>();
        group->allowSwitchOff = allowSwitchOff;
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            // Centres fall at x = -100, 0 and 100; with a width of 80 that leaves gaps of 20, so a
            // tap on one toggle cannot land on its neighbour.
            auto* img = MakeImage(names[i], groupObject, {-100.0f + 100 * i, 0}, {80, 80});
            Toggle* t = img->gameObject()->AddComponent<Toggle>();
            // Cleared before SetGroup, because a toggle that joins while on turns the other
            // members off.
            t->isOn = false;
            t->SetGroup(group);
            // The listener outlives this pass of the loop, so it captures its own copy of the
            // name.
            std::string n = names[i];
            t->onValueChanged.AddListener([this, n](bool on) { log.push_back(n + (on ? ":1" : ":0")); });
            toggles.push_back(t);
        }
        toggles[0]->SetIsOn(true);
        Engine::Step();  // starts the group
        // Drops the "A:1" logged by the SetIsOn above, so a test sees just the events of its own
        // action.
        log.clear();
    }
    std::string States() const {
        std::string s;
        // One digit per entry of toggles, in that order. Every pointer is dereferenced, so a
        // destroyed toggle has to be erased from the vector first.
        for (auto* t : toggles) s += t->isOn ? '1' : '0';
        return s;
    }
    GameObject* groupObject = nullptr;
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<std::string> log;
};

using Action = std::function<void(std::vector<Toggle*>&, ToggleGroup*)>;
struct GroupCase {
    const char* name;
    bool allowSwitchOff;
    // Receives the toggles and the group as arguments, so the table can be written before Build
    // has created any of them.
    Action action;
    // Exact order matters, and an empty list means that no listener may run.
    std::vector<std::string> events;
    const char* states;  // A B C after the action
};

TEST_F(ToggleGroups, ListenerSemantics) {
    // Most rows use a strict group, where switching off the last one on is refused: SetIsOn(false)
    // on A logs "A:1" and leaves "100". When the selection moves, the toggle going off reports
    // before the one going on, as in "A:0", "B:1".
    const GroupCase cases[] = {
        {"turning B on turns A off first", false, [](std::vector<Toggle*>& t, ToggleGroup*) { t[1]->SetIsOn(true); }, {"A:0", "B:1"}, "010"},
        {"setting the value it has fires nothing", false, [](std::vector<Toggle*>& t, ToggleGroup*) { t[0]->SetIsOn(true); t[1]->SetIsOn(false); }, {}, "100"},
        {"the only one on cannot switch off, and still fires true", false, [](std::vector<Toggle*>& t, ToggleGroup*) { t[0]->SetIsOn(false); }, {"A:1"}, "100"},
        {"switch-off allowed: it goes off", true, [](std::vector<Toggle*>& t, ToggleGroup*) { t[0]->SetIsOn(false); }, {"A:0"}, "000"},
        {"tap on the one on in a strict group fires true again", false, [](std::vector<Toggle*>& t, ToggleGroup*) { EventSystem::Tap(t[0]->gameObject()); }, {"A:1"}, "100"},
        {"tap on another moves the selection", false, [](std::vector<Toggle*>& t, ToggleGroup*) { EventSystem::Tap(t[2]->gameObject()); }, {"A:0", "C:1"}, "001"},
        {"tap on the one on with switch-off allowed turns it off", true, [](std::vector<Toggle*>& t, ToggleGroup*) { EventSystem::Tap(t[0]->gameObject()); }, {"A:0"}, "000"},
        {"without notify nobody hears, the others still go off", false, [](std::vector<Toggle*>& t, ToggleGroup*) { t[1]->SetIsOnWithoutNotify(true); }, {}, "010"},
        {"an inactive toggle fires but leaves the group alone", false,
         [](std::vector<Toggle*>& t, ToggleGroup*) { t[1]->gameObject()->SetActive(false); t[1]->SetIsOn(true); }, {"B:1"}, "110"},
        {"re-enabling a toggle that is on turns the others off", false,
         [](std::vector<Toggle*>& t, ToggleGroup*) { t[1]->gameObject()->SetActive(false); t[1]->SetIsOnWithoutNotify(true); t[1]->gameObject()->SetActive(true); },
         {"A:0"}, "010"},
        {"all off even in a strict group", false, [](std::vector<Toggle*>&, ToggleGroup* g) { g->SetAllTogglesOff(); }, {"A:0"}, "000"},
        {"a non-interactable toggle ignores taps", false,
         [](std::vector<Toggle*>& t, ToggleGroup*) { t[1]->interactable = false; EventSystem::Tap(t[1]->gameObject()); }, {}, "100"},
        {"a toggle under a non-interactable group ignores taps", false,
         [](std::vector<Toggle*>& t, ToggleGroup* g) { g->gameObject()->AddComponent<CanvasGroup>()->interactable = false; EventSystem::Tap(t[1]->gameObject()); },
         {}, "100"},
        {"leaving the group: two may be on", false, [](std::vector<Toggle*>& t, ToggleGroup*) { t[2]->SetGroup(nullptr); t[2]->SetIsOn(true); }, {"C:1"}, "101"},
        {"joining while on turns the members off", false,
         [](std::vector<Toggle*>& t, ToggleGroup* g) { t[2]->SetGroup(nullptr); t[2]->SetIsOn(true); t[2]->SetGroup(g); }, {"C:1", "A:0"}, "001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.allowSwitchOff);
        c.action(toggles, group);
        EXPECT_EQ(log, c.events);
        EXPECT_EQ(States(), c.states);
        Engine::Shutdown();
        Engine::Boot();
        // Build appends to this vector. Without the clear, index 0 would still be the A of the
        // previous scene and States would return six digits instead of three.
        toggles.clear();
        log.clear();
    }
}

TEST_F(ToggleGroups, LoadedGroupEndsWithExactlyOneOnWhenStrict) {
    struct Case {
        const char* name;
        bool allowSwitchOff;
        // The isOn values of A, B and C as stored in the scene data, before any of them joins the
        // group.
        bool initial[3];
        const char* after;
    };
    // In the last row B joins on, then C joins on and turns B off, which gives "001".
    const Case cases[] = {
        {"none on, strict: the first goes on", false, {false, false, false}, "100"},
        {"none on, switch-off allowed: stays off", true, {false, false, false}, "000"},
        {"several on: each joins on, so the last to join wins", false, {false, true, true}, "001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toggles refer to the group by component id 2, so their membership comes from the
        // loaded reference and not from a SetGroup call.
        Json data = Json::parse(R"({"objects":[{"name":"Group","id":1,"components":[{"type":"RectTransform"},{"type":"ToggleGroup","id":2}],
          "children":[{"name":"A","components":[{"type":"Toggle","fields":{"group":{"ref":2}}}]},
                      {"name":"B","components":[{"type":"Toggle","fields":{"group":{"ref":2}}}]},
                      {"name":"C","components":[{"type":"Toggle","fields":{"group":{"ref":2}}}]}]}]})");
        // Index 1 is the ToggleGroup; index 0 is the RectTransform.
        data["objects"][0]["components"][1]["fields"] = {{"allowSwitchOff", c.allowSwitchOff}};
        for (int i = 0; i < 3; ++i) data["objects"][0]["children"][i]["components"][0]["fields"]["isOn"] = c.initial[i];
        SceneData::Instantiate(data);
        // The group starts during this frame, so the states are read after it.
        Engine::Step();
        std::string s;
        for (const char* n : {"Group/A", "Group/B", "Group/C"}) s += GameObject::Find(n)->GetComponent<Toggle>()->isOn ? '1' : '0';
        EXPECT_EQ(s, c.after);
        Engine::Shutdown();
        Engine::Boot();
    }
}

TEST_F(ToggleGroups, PersistentCallsGetTheValueOrTheirFixedArgumentBeforeRuntimeListeners) {
    // The three entries cover a call without an argument, which receives the new value as text, a
    // call with a fixed argument, which gets "fixed" whatever the value is, and a method that
    // records just its name.
    Json data = Json::parse(R"({"objects":[{"name":"Probe","id":1,"components":[{"type":"UiProbe","id":2}]},
      {"name":"T","components":[{"type":"RectTransform"},{"type":"Toggle","fields":{"isOn":false,"onValueChanged":[
         {"target":{"ref":2},"method":"Changed"},{"target":{"ref":2},"method":"Changed","argument":"fixed"},
         {"target":{"ref":2},"method":"Clicked"}]}}]}]})");
    SceneData::Instantiate(data);
    auto* probe = GameObject::Find("Probe")->GetComponent<UiProbe>();
    auto* t = GameObject::Find("T")->GetComponent<Toggle>();
    // Stops here if an entry was not loaded, since the eight expected calls below count on three
    // persistent ones per change.
    ASSERT_EQ(t->onValueChanged.GetPersistentEventCount(), 3);
    // Writes to the same list as the probe, so the order between persistent and runtime listeners
    // shows up in one comparison.
    t->onValueChanged.AddListener([&](bool on) { probe->calls.push_back(std::string("runtime:") + (on ? "on" : "off")); });
    t->SetIsOn(true);
    t->SetIsOn(false);
    std::vector<std::string> expected = {"Changed:True", "Changed:fixed", "Clicked", "runtime:on",
                                         "Changed:False", "Changed:fixed", "Clicked", "runtime:off"};
    EXPECT_EQ(probe->calls, expected);
}

TEST_F(ToggleGroups, DestroyedMembersLeaveTheGroup) {
    Build(false);
    Destroy(toggles[0]->gameObject());
    Engine::Step();
    // From here index 0 is B and index 1 is C, so States returns two digits.
    toggles.erase(toggles.begin());
    EXPECT_EQ(group->toggles().size(), 2u);
    toggles[0]->SetIsOn(true);
    toggles[1]->SetIsOn(true);
    EXPECT_EQ(States(), "01");
    // B goes on with no "A:0" before it, because A has left the group. A was on when destroyed,
    // yet its listener logged nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"B:1", "B:0", "C:1"}));
}

TEST_F(ToggleGroups, CopiedTogglesKeepAGroupOutsideTheCopyAndJoinIt) {
    Build(false);
    // Copy B (off) and C with a listener-free copy; the copy's group ref points at the same group.
    GameObject* copy = Instantiate(toggles[1]->gameObject(), &groupObject->transform());
    Toggle* t = copy->GetComponent<Toggle>();
    EXPECT_EQ(t->group.get(), group);
    // The three from Build plus the copy, which joined without a SetGroup call here.
    EXPECT_EQ(group->toggles().size(), 4u);
    t->SetIsOn(true);
    // The copy is on but is not in toggles, so the string covers just A, B and C, all off now.
    EXPECT_EQ(States(), "000");
    EXPECT_EQ(log, (std::vector<std::string>{"A:0"}));  // the copy has no runtime listeners
}

}  // namespace
}  // namespace uitest
