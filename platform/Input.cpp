/*
 * Turns injected key, button and pointer values into per-frame readings. Setters for keys and
 * buttons write a target state, and BeginFrame moves target to now and now to before, so a press
 * or release is seen as a difference between the last two. Mouse position and touches skip this
 * buffering and are readable as soon as they are set.
 */
#include "platform/Input.h"

#include <array>
#include <cctype>
#include <map>

namespace platform {
namespace {

constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
struct State {
    std::array<bool, kKeys> target{}, now{}, before{};
    std::array<bool, 3> mouseTarget{}, mouseNow{}, mouseBefore{};
    Vector2 mouse;
    std::vector<Touch> touches;
};
State& S() {
    static State s;
    return s;
}
// Keeps the array index in bounds: a value outside the enum, negative ones included, maps to slot
// 0.
size_t K(KeyCode k) { return static_cast<size_t>(k) < kKeys ? static_cast<size_t>(k) : 0; }
bool Mb(int b) { return b >= 0 && b < 3; }

}  // namespace

bool Input::GetKeyDown(KeyCode k) { return S().now[K(k)] && !S().before[K(k)]; }
bool Input::GetKey(KeyCode k) { return S().now[K(k)]; }
bool Input::GetKeyUp(KeyCode k) { return !S().now[K(k)] && S().before[K(k)]; }
bool Input::GetMouseButtonDown(int b) { return Mb(b) && S().mouseNow[b] && !S().mouseBefore[b]; }
bool Input::GetMouseButton(int b) { return Mb(b) && S().mouseNow[b]; }
bool Input::GetMouseButtonUp(int b) { return Mb(b) && !S().mouseNow[b] && S().mouseBefore[b]; }
Vector2 Input::mousePosition() { return S().mouse; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int i) {
    return (i >= 0 && i < touchCount()) ? S().touches[static_cast<size_t>(i)] : Touch{};
}

bool Input::GetPrimaryPointerDown() {
    // The touchCount test must come first, since GetTouch answers a missing index with a default
    // Touch, whose phase is Began.
    if (touchCount() > 0) return GetTouch(0).phase == TouchPhase::Began;
    return GetMouseButtonDown(0);
}
bool Input::GetPrimaryPointerUp() {
    if (touchCount() > 0) {
        const TouchPhase p = GetTouch(0).phase;
        return p == TouchPhase::Ended || p == TouchPhase::Canceled;
    }
    return GetMouseButtonUp(0);
}
Vector2 Input::primaryPointerPosition() { return touchCount() > 0 ? GetTouch(0).position : mousePosition(); }

void Input::SetKey(KeyCode k, bool pressed) {
    if (k != KeyCode::None) S().target[K(k)] = pressed;
}
void Input::SetMouseButton(int b, bool pressed) {
    if (Mb(b)) S().mouseTarget[b] = pressed;
}
void Input::SetMousePosition(Vector2 p) { S().mouse = p; }
// The list stays, phases included, until the next call replaces it.
void Input::SetTouches(std::vector<Touch> t) { S().touches = std::move(t); }

void Input::BeginFrame() {
    auto& s = S();
    // The order matters: before must take the old now first. After a press, now is true and before
    // false (down); one frame later both are true (held only).
    s.before = s.now;
    s.now = s.target;
    s.mouseBefore = s.mouseNow;
    s.mouseNow = s.mouseTarget;
}

// Clears before as well, so a key held at this point gives no up edge.
void Input::Reset() { S() = State{}; }

KeyCode Input::KeyFromName(const std::string& raw) {
    std::string n;
    for (char c : raw) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Relies on the letters being consecutive in KeyCode: "c" is A + 2.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (n[0] - '0'));
    if (n.size() >= 2 && n[0] == 'f') {
        // "F12" arrives here as "f12" and gives F1 + 11; "f13" falls through to the table and
        // yields None.
        int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + f - 1);
    }
    static const std::map<std::string, KeyCode> names = {
        {"space", KeyCode::Space},       {"return", KeyCode::Return},  {"enter", KeyCode::Return},
        {"escape", KeyCode::Escape},     {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab},
        {"up", KeyCode::UpArrow},        {"down", KeyCode::DownArrow}, {"left", KeyCode::LeftArrow},
        {"right", KeyCode::RightArrow}};
    auto it = names.find(n);
    return it == names.end() ? KeyCode::None : it->second;
}

}  // namespace platform
