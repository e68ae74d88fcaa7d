#pragma once
// Keys and pointer events, injected by the desktop host's script or by tests. A key pressed between two
// frames reads as "down" during the next frame only, "held" while pressed, and "up" in the frame after release.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace platform {

enum class KeyCode {
    None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // "a", "space", "f1", "1" ...; None when unknown.
    static KeyCode KeyFromName(const std::string& name);

    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static int touchCount();
    static Touch GetTouch(int index);

    // The primary pointer as a phone's mouse readers see it: the first touch while there is one (its Began
    // phase is the press, Ended or Canceled the release), else mouse button 0 at the mouse position.
    static bool GetPrimaryPointerDown();
    static bool GetPrimaryPointerUp();
    static Vector2 primaryPointerPosition();

    // Injection.
    static void SetKey(KeyCode key, bool pressed);
    static void SetMouseButton(int button, bool pressed);
    static void SetMousePosition(Vector2 p);
    static void SetTouches(std::vector<Touch> touches);

    // The engine calls this at the start of each frame to turn presses into down/up edges.
    static void BeginFrame();
    static void Reset();
};

}  // namespace platform
