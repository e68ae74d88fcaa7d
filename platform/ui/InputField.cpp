/*
 * Keeps a field's text and what it shows in step. Both public setters go through Set, which
 * filters and cuts the value, compares it with the current text, updates the display and only then
 * notifies. Show is also run on enable, since registered fields can be filled without Set.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

namespace platform::ui {

namespace {

// The first `limit` characters of UTF-8 text; a broken sequence counts its bytes one by one.
std::string FirstCharacters(const std::string& s, int limit) {
    size_t i = 0;
    for (int count = 0; i < s.size() && count < limit; ++count) {
        const auto lead = static_cast<unsigned char>(s[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the string counts as one byte, which also keeps the
        // check below inside the string.
        if (i + length > s.size()) length = 1;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) length = 1;
        i += length;
    }
    // For "aéb" and a limit of 2, i stops at 3 and "aé" is kept whole.
    return s.substr(0, i);
}

}  // namespace

void InputField::Set(std::string value, bool sendCallback) {
    if (lineType == LineType::SingleLine)
        value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '\n' || c == '\r'; }), value.end());
    if (characterLimit > 0) value = FirstCharacters(value, characterLimit);
    // Compared after filtering, so setting "ab" plus a line feed on a single-line field holding
    // "ab" fires nothing.
    if (value == text_) return;
    text_ = std::move(value);
    // Label and placeholder are updated first, so listeners see them matching the new text.
    Show();
    if (sendCallback) onValueChanged.Invoke(text_);
}

void InputField::EndEdit() { onEndEdit.Invoke(text_); }

void InputField::Show() {
    if (Text* label = textComponent.get()) label->text = text_;
    if (Graphic* hint = placeholder.get()) hint->SetEnabled(text_.empty());
}

void InputField::Register() {
    TypeRegistry::Register<InputField, Selectable>("InputField")
        .Field("text", &InputField::text_)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("lineType", &InputField::lineType)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Method("SetText", std::function<void(InputField&, const std::string&)>([](InputField& f, const std::string& a) { f.SetText(a); }));
}

}  // namespace platform::ui
