// The event trigger: each pointer event of its object calls the methods bound to it in scene data.
#include "ui/UiFixture.h"

namespace uitest {
namespace {

class EventTriggerTest : public UiTest {};

// All six events are bound to the same probe method and differ only in their fixed argument, so
// the probe's list shows both which events fired and in what order.
TEST_F(EventTriggerTest, EachPointerEventCallsItsBoundMethods) {
    SceneData::Instantiate(Json::parse(R"({"objects":[
      {"name":"Probe","id":1,"components":[{"type":"UiProbe","id":2}]},
      {"name":"Canvas","components":[{"type":"RectTransform"},{"type":"Canvas"}],
       "children":[{"name":"Sticker","components":[{"type":"RectTransform","fields":{"sizeDelta":[100,100]}},{"type":"Image"},
         {"type":"EventTrigger","fields":{
            "onPointerDown":[{"target":{"ref":2},"method":"Changed","argument":"down"}],
            "onPointerUp":[{"target":{"ref":2},"method":"Changed","argument":"up"}],
            "onPointerClick":[{"target":{"ref":2},"method":"Changed","argument":"click"}],
            "onBeginDrag":[{"target":{"ref":2},"method":"Changed","argument":"begin"}],
            "onDrag":[{"target":{"ref":2},"method":"Changed","argument":"drag"}],
            "onEndDrag":[{"target":{"ref":2},"method":"Changed","argument":"end"}]}}]}]}]})"));
    auto* probe = GameObject::Find("Probe")->GetComponent<UiProbe>();
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> calls;
    };
    // The sticker is 100 x 100 around the screen centre (400, 300), so it spans 350 to 450 across.
    // The drag ends at 460, beyond that edge, yet up and end still reach the sticker; its two
    // steps give two drag calls and no click follows. The tap at (100, 100) misses it and calls
    // nothing.
    for (const Case& c : std::vector<Case>{
             {"a tap", [] { EventSystem::Tap(Vector2{400, 300}); }, {"Changed:down", "Changed:up", "Changed:click"}},
             {"a drag", [] { EventSystem::Drag(Vector2{400, 300}, Vector2{460, 300}, 2); },
              {"Changed:down", "Changed:begin", "Changed:drag", "Changed:drag", "Changed:up", "Changed:end"}},
             {"a tap beside it", [] { EventSystem::Tap(Vector2{100, 100}); }, {}}}) {
        // The probe is shared by the cases, so each starts from an empty list.
        probe->calls.clear();
        c.act();
        EXPECT_EQ(probe->calls, c.calls) << c.what;
    }
}

}  // namespace
}  // namespace uitest
