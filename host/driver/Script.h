#pragma once
// The driver's script: a JSON list of host messages and waits, played in order.
//
//   {"description": "...", "steps": [ ... ]}   or just the list of steps
//
//   {"send": ["SceneLoader", "LoadScene", "Character Setup"]}  host message: object, method, text ("" if left out;
//                                         a JSON value other than a text is sent in its JSON text form)
//   {"frames": 3}                         run 3 frames
//   {"seconds": 0.5}                      run frames until 0.5 s of engine time have passed
//   {"waitCall": "_loadSceneAssetsComplete", "args": ["Home"], "timeout": 10}
//                                         run frames until the host sees that call (with exactly those args, if
//                                         given) after the call the previous waitCall matched; the run fails
//                                         when `timeout` seconds (default 10) pass first, of engine time and
//                                         of wall-clock time both (downloads run on the wall clock)
//   {"tree": true}                        print the scene tree with each object's components and fields
//   {"tree": "Path/To/Object"}            the same for one active object and its children
//   {"putFile": {"from": "profile.json", "to": "${userInfo}/Character.json"}}
//   {"putFile": {"text": "{...}", "to": "..."}}   copy a file (relative to the script's folder) or write a text
//   {"putFile": {"from": "...", "to": "...", "replace": {"http://127.0.0.1:8080/": "${rootUrl}"}}}
//                                         the same, with every occurrence of each key replaced by its value
//   {"defaultBundles": "${content}/bundles"}
//                                         empty ${bundleFolder}, then copy into it, from that folder, the
//                                         bundles that ship with the app (files or suit folders)
//   {"renderUser": "user_front.png", "timeout": 10}
//                                         make the user's avatar from the settings, wait until it is assembled
//                                         (the run fails after `timeout` s, as for waitCall), render its front
//                                         view at 512x512 offscreen into that PNG (relative to ${output}),
//                                         print the path, and destroy the avatar again
//   {"print": "some words"}               print a line, for people reading the output
//   {"hostConfig": {"gifBundlePath": "${content}/gif/female/gif_female_wave"}}
//                                         change host configuration keys (texts may name folders); the rest of
//                                         the configuration and the recorded calls stay
//   {"tap": "Canvas/Top bar/OK"}          a whole tap on the active object at that scene path; the run fails
//                                         when no click handler takes it
//   {"removeFile": "${userInfo}/Character.json"}
//                                         removes that one file; a path outside the host's folders, the app's
//                                         data folder and ${output} is refused; a missing file is fine (said so)
//   {"drag": {"path": "Canvas/Rotate Area", "by": [100, 0], "frames": 10}}
//                                         a whole drag from the centre of the active object at that path, moved
//                                         by [x, y] screen pixels in `frames` moves (default 10) within one frame;
//                                         the run fails when no drag begins there
//   {"setToggle": "Canvas/.../g_hair_a083", "on": true}
//                                         sets the toggle on the active object at that path (its listeners run)
//   {"waitObject": "Canvas/.../Loading", "active": false, "timeout": 10}
//                                         run frames until the object at that path is active (or, with false,
//                                         is not: missing or inactive); fails after `timeout` s (default 10),
//                                         as for waitCall (waitToggle too)
//   {"waitToggle": "Canvas/.../g_hair_a083", "on": true, "timeout": 10}
//                                         run frames until that active object's toggle is on (or off)
//   {"reachability": "none"}              the device's network from now on: "none", "local" (Wi-Fi or LAN,
//                                         the start value) or "carrier" (mobile data)
//   {"saveLoop": 0}                       the crash test's writer: round n = 0, 1, ... writes Character.json
//                                         the way the editor's OK does (every part value ends in "_<n>") and
//                                         the setting "crashTestRound" = n, then prints `script: saved <n>`;
//                                         a number > 0 stops after that many rounds, 0 runs until killed
//
// Touches at screen positions (pixels from the bottom-left, as the engine's input reports them), one
// frame per touch change (TouchGestures.h): every finger begins, moves, ends, and a frame without touches follows.
//   {"touchTap": [360, 640]}              one finger down for a frame and up the next
//   {"touchDrag": {"from": [360, 500], "to": [560, 500], "frames": 10}}
//   {"pinch": {"at": [360, 640], "from": 200, "to": 400, "frames": 10}}
//                                         two fingers on a horizontal line, from 200 to 400 px apart
//   {"twist": {"at": [360, 640], "distance": 300, "degrees": 30, "frames": 10}}
//                                         two fingers 300 px apart turning 30 degrees counter-clockwise
//   {"screenSize": [720, 1280]}           the device's screen size (the screen target follows it)
//   {"captureScreen": "ar_view.png"}      the screen as the last frame drew it, into that PNG (relative to
//                                         ${output}); prints the path and size
//   {"trackingTimeline": "${content}/ar/tracking.json"}
//                                         the AR tracking stand-in's timeline (takes effect when a tracker
//                                         starts, so give it before the AR scene loads)
//   {"microphoneFile": "${content}/ar/microphone.wav"}
//                                         the WAV the microphone stand-in records from ("" for silence)
//   {"include": "roads/myhome.json"}      the steps of another script (relative to this script's folder), in
//                                         place, as if written here; relative paths inside it stay relative to
//                                         the top script's folder. Includes nest at most 8 deep.
//
// Texts in send, putFile and print may name folders: ${root} ${userInfo} ${bundleFolder} ${gifSave}
// ${homeAction} ${film} ${doubleLens} ${gifBundle} ${persistent} ${data} ${script} ${source}, the driver's
// output folder ${output}, the API root
// ${rootUrl}, the content server's folder ${content} (empty when no server runs),
// and the clock: ${frame} (frames run) and ${time} (engine seconds). An unknown name is a script error.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace driver {

struct Send {
    std::string object, method, text;
};
struct Frames {
    int count = 0;
};
struct Seconds {
    double seconds = 0;
};
struct WaitCall {
    std::string name;
    std::optional<nlohmann::json> args;
    double timeout = 10;
};
struct Tree {
    std::string path;  // empty: every loaded scene
};
struct PutFile {
    std::optional<std::string> from, text;
    std::string to;
    std::vector<std::pair<std::string, std::string>> replace;  // in order
};
struct DefaultBundles {
    std::string from;
};
struct RenderUser {
    std::string file;
    double timeout = 10;
};
struct Print {
    std::string text;
};
struct HostConfig {
    nlohmann::json changes;  // an object
};
struct Tap {
    std::string path;
};
struct RemoveFile {
    std::string path;
};
struct DragPath {
    std::string path;
    double byX = 0, byY = 0;
    int frames = 10;
};
struct SetToggle {
    std::string path;
    bool on = true;
};
struct WaitObject {
    std::string path;
    bool active = true;
    double timeout = 10;
};
struct WaitToggle {
    std::string path;
    bool on = true;
    double timeout = 10;
};

struct Reachability {
    std::string network;  // "none", "local" or "carrier"
};
struct SaveLoop {
    long long rounds = 0;  // 0: until the process is killed
};

enum class GestureKind { Tap, Drag, Pinch, Twist };
struct Gesture {
    GestureKind kind = GestureKind::Tap;
    double x = 0, y = 0;      // tap position, drag start, pinch or twist centre
    double toX = 0, toY = 0;  // drag end
    double from = 0, to = 0;  // pinch distances
    double distance = 0, degrees = 0;  // twist
    int frames = 10;
};
struct ScreenSize {
    int width = 0, height = 0;
};
struct CaptureScreen {
    std::string file;
};
struct TrackingTimeline {
    std::string file;
};
struct MicrophoneFile {
    std::string file;
};

using Command = std::variant<Send, Frames, Seconds, WaitCall, Tree, PutFile, Print, HostConfig, DefaultBundles, RenderUser,
                             Tap, SetToggle, WaitObject, WaitToggle, Reachability, SaveLoop, Gesture, ScreenSize,
                             CaptureScreen, TrackingTimeline, MicrophoneFile, RemoveFile, DragPath>;

struct Step {
    int number = 0;  // 1-based, for messages
    Command command;
};

struct Script {
    std::string description;
    std::string folder;  // where relative putFile sources are found
    std::vector<Step> steps;
};

// Throws std::runtime_error with a one-line reason ("step 3: frames must be a whole number >= 0").
Script ParseScript(const nlohmann::json& doc, const std::string& folder);
Script LoadScript(const std::string& path);

// The names a script may use in ${...}.
const std::vector<std::string>& KnownNames();

// Replaces ${name} with vars[name]; an unknown name or an unclosed "${" throws.
std::string Expand(const std::string& text, const std::map<std::string, std::string>& vars);

// One-line description of a step, e.g. waitCall _loadSceneComplete("Home").
std::string Describe(const Command& command);

}  // namespace driver
