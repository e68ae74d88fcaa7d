#pragma once
// A booted engine with an 800 x 600 screen and helpers that build UI objects in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/SceneData.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Ui.h"
#include "platform/EngineFixture.h"  // tests/platform

namespace uitest {

using namespace platform;
using namespace platform::ui;

// Records what persistent calls deliver to it.
class UiProbe : public Component {
public:
    std::vector<std::string> calls;
    void Clicked() { calls.push_back("Clicked"); }
    void Changed(const std::string& arg) { calls.push_back("Changed:" + arg); }
};

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::SetScreenSize(800, 600);
        EventSystem::Reset();
        TypeRegistry::Register<UiProbe>("UiProbe").Method("Clicked", &UiProbe::Clicked).Method("Changed", &UiProbe::Changed);
    }
    void TearDown() override {
        EventSystem::Reset();
        EngineTest::TearDown();
    }

    // A root canvas covering the screen (scale 1).
    GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<RectTransform>();
        g->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return g;
    }
    // A rect child with a point anchor at the parent's centre.
    static RectTransform* MakeRect(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject* g = GameObject::Create(name, &parent->transform());
        auto* r = g->AddComponent<RectTransform>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }
    static Image* MakeImage(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        return MakeRect(name, parent, pos, size)->gameObject()->AddComponent<Image>();
    }
};

inline void ExpectRect(const Rect& actual, const Rect& expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

}  // namespace uitest
