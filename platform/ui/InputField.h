#pragma once
// A text input. Headless: the keyboard is the host's, which sets the text (as typing would) and ends the edit
// (as the keyboard's done key would). The field shows its text in `textComponent` and shows `placeholder`
// only while the text is empty.
//
// Rules (as the engine has them):
// - A single-line field drops line feeds and carriage returns from what is set; the other line types keep them.
// - A character limit above 0 cuts the text to that many characters (Unicode characters, not bytes).
// - Setting a different text fires onValueChanged with the new text (persistent calls, then runtime
//   listeners); setting the same text does nothing. The WithoutNotify form shows it but fires nothing.
// - EndEdit fires onEndEdit with the text.
#include <string>

#include "platform/ui/Selectable.h"

namespace platform::ui {

enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

class InputField : public Selectable {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;  // 0: no limit
    LineType lineType = LineType::SingleLine;
    ValueEvent<std::string> onValueChanged;
    ValueEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(const std::string& value) { Set(value, true); }
    void SetTextWithoutNotify(const std::string& value) { Set(value, false); }
    void EndEdit();

    // Shows the text read from scene data.
    void OnEnable() override { Show(); }

    static void Register();

private:
    void Set(std::string value, bool sendCallback);
    void Show();
    std::string text_;
};

}  // namespace platform::ui
