// Text inputs: what a set text becomes, what the label and placeholder show, and which events fire.
#include "ui/UiFixture.h"

namespace uitest {
namespace {

// An input field wired by hand to a label and a placeholder, both its children. Each event's text
// is appended to changes or ends, so a test can check the number, order and content of the events.
class InputFields : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* canvas = MakeCanvas();
        field = MakeImage("Field", canvas, {0, 0}, {200, 40})->gameObject()->AddComponent<InputField>();
        label = MakeRect("Text", field->gameObject(), {0, 0}, {200, 40})->gameObject()->AddComponent<Text>();
        hint = MakeRect("Placeholder", field->gameObject(), {0, 0}, {200, 40})->gameObject()->AddComponent<Text>();
        field->textComponent = label;
        field->placeholder = hint;
        field->onValueChanged.AddListener([this](std::string s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](std::string s) { ends.push_back(s); });
    }
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* hint = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

TEST_F(InputFields, SetTextAppliesLineTypeAndCharacterLimit) {
    struct Case {
        LineType lineType;
        int limit;
        std::string input;
        std::string expected;
    };
    // A limit of 0 means no limit. Single line drops both \n and \r, while the two multi-line
    // types keep them. The limit cuts from the end: in the emoji case a, the emoji and b make
    // three characters though they take six bytes.
    const Case cases[] = {
        {LineType::SingleLine, 0, "123", "123"},
        {LineType::SingleLine, 0, "12\n3\r", "123"},
        {LineType::MultiLineNewline, 0, "12\n3", "12\n3"},
        {LineType::MultiLineSubmit, 0, "a\r\nb", "a\r\nb"},
        {LineType::SingleLine, 3, "12345", "123"},
        {LineType::SingleLine, 2, "编号7", "编号"},        // characters, not bytes
        {LineType::SingleLine, 3, "a😀bc", "a😀b"},       // a character outside the basic plane is one
        {LineType::SingleLine, 2, "a\xE7\xBC", "a\xE7"},  // a broken sequence counts byte by byte
        {LineType::SingleLine, 5, "ab", "ab"},
    };
    for (const auto& c : cases) {
        // Setting a text equal to the current one fires nothing, and the first two cases both end
        // as "123", so the field is emptied quietly before each case. Type and limit come before
        // SetText because they are applied to the text being set.
        field->SetTextWithoutNotify("");
        changes.clear();
        field->lineType = c.lineType;
        field->characterLimit = c.limit;
        field->SetText(c.input);
        EXPECT_EQ(field->text(), c.expected) << c.input;
        EXPECT_EQ(label->text, c.expected) << c.input;
        // Exactly one event, carrying the text as kept rather than the raw input.
        EXPECT_EQ(changes, std::vector<std::string>{c.expected}) << c.input;
    }
}

TEST_F(InputFields, EventsFireOnChangeOnlyAndPlaceholderShowsWhileEmpty) {
    field->SetText("42");
    field->SetText("42");  // the same text: nothing
    EXPECT_EQ(changes, std::vector<std::string>{"42"});
    EXPECT_FALSE(hint->enabled());
    // The label follows a quiet change too; only the event is left out.
    field->SetTextWithoutNotify("7");
    EXPECT_EQ(label->text, "7");
    EXPECT_EQ(changes.size(), 1u);
    field->EndEdit();
    // EndEdit reports the current text, even though it was set without notifying.
    EXPECT_EQ(ends, std::vector<std::string>{"7"});
    field->SetText("");
    EXPECT_TRUE(hint->enabled());
    // Emptying the field counts as a change, while the quiet "7" never shows up.
    EXPECT_EQ(changes, (std::vector<std::string>{"42", ""}));
}

TEST_F(InputFields, SceneDataFieldsAndPersistentListeners) {
    // The field refers to components 4 and 5, which come later in its children, so references must
    // work forwards. onValueChanged has no argument and passes on the field's text; onEndEdit has
    // one, which replaces the text.
    const char* kScreen = R"({"objects":[
        {"name":"Probe","id":1,"components":[{"type":"UiProbe","id":2}]},
        {"name":"Field","components":[
            {"type":"InputField","id":3,"fields":{"text":"A1","characterLimit":4,"lineType":"MultiLineNewline",
              "textComponent":{"ref":4},"placeholder":{"ref":5},
              "onValueChanged":[{"target":{"ref":2},"method":"Changed"}],
              "onEndEdit":[{"target":{"ref":2},"method":"Changed","argument":"done"}]}}],
         "children":[{"name":"Text","components":[{"type":"Text","id":4}]},
                     {"name":"Hint","components":[{"type":"Text","id":5}]}]}]})";
    // The fixture has already made an object called Field, so this one is taken from the returned
    // roots instead of being looked up by name.
    auto roots = SceneData::Instantiate(Json::parse(kScreen));
    ASSERT_EQ(roots.size(), 2u);
    auto* probe = roots[0]->GetComponent<UiProbe>();
    auto* f = roots[1]->GetComponent<InputField>();
    ASSERT_TRUE(f && probe);
    EXPECT_EQ(f->text(), "A1");
    EXPECT_EQ(f->characterLimit, 4);
    EXPECT_EQ(f->lineType, LineType::MultiLineNewline);
    auto* shown = f->textComponent.get();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "A1");  // shown when enabled
    EXPECT_FALSE(f->placeholder->enabled());
    f->SetText("B2\nC3xyz");
    // The newline is kept and counts towards the limit of 4: B, 2, newline, C.
    EXPECT_EQ(f->text(), "B2\nC");
    f->EndEdit();
    // No call for "A1": a text loaded from scene data raises no change event.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Changed:B2\nC", "Changed:done"}));
}

}  // namespace
}  // namespace uitest
