/*
 * Turns a JSON script into a list of typed, numbered steps and gives the text helpers a run needs.
 * LoadScript reads a file and hands it to ParseScript; AppendSteps then walks the list, pulls in
 * included scripts and has ParseCommand build one typed command from each remaining item. Shape
 * and range errors, and unknown ${...} names in the texts passed through Checked, throw while the
 * script is read, before a Script is returned. Stored texts keep their ${...} names, so whoever
 * uses a step has to call Expand with the real values. Describe goes the other way and makes a
 * one-line text from a parsed command.
 */
#include "host/driver/Script.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace driver {
namespace {

using nlohmann::json;

// Gives each bad step the same prefix, as in "script step 4: tap needs an object path". Because it
// never returns, callers can read a value straight after the check that guards it.
[[noreturn]] void Fail(int step, const std::string& why) {
    throw std::runtime_error("script step " + std::to_string(step) + ": " + why);
}

// Nothing is converted: a JSON number 5 is refused rather than turned into "5". `what` is the
// subject of the error sentence, so callers pass phrases such as "send's object".
std::string TextOf(const json& value, int step, const std::string& what) {
    if (!value.is_string()) Fail(step, what + " must be a text");
    return value.get<std::string>();
}

// Zero passes, so a timeout or a pause of 0 is valid. The type is tested first, since
// get<double>() on a text would throw the JSON library's own error without a step number. JSON
// text cannot spell infinity or NaN, but ParseScript also accepts a json value built in code,
// which can hold them.
double SecondsOf(const json& value, int step, const std::string& what) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
        Fail(step, what + " must be a number of seconds >= 0");
    return value.get<double>();
}

// A screen position [x, y] in pixels.
std::pair<double, double> PointOf(const json& value, int step, const std::string& what) {
    // The size test has to come before the indexing, as reading past the end of a const json array
    // is undefined. The sign is left unchecked: drag uses the same reader for its "by" offset,
    // where [-40, 0] is an ordinary value.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number() ||
        !std::isfinite(value[0].get<double>()) || !std::isfinite(value[1].get<double>()))
        Fail(step, what + " must be a screen position [x, y]");
    return {value[0].get<double>(), value[1].get<double>()};
}

// For distances between fingers rather than positions, hence a negative value is refused here
// while PointOf lets one through. Zero is accepted.
double PixelsOf(const json& value, int step, const std::string& what) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
        Fail(step, what + " must be a number of pixels >= 0");
    return value.get<double>();
}

// Expands with placeholder values, so an unknown or unclosed name fails when the script is read.
std::string Checked(std::string text, int step) {
    // Built once, on the first call, from KnownNames. The values don't matter, because only the
    // presence of a name decides whether Expand throws.
    static const std::map<std::string, std::string> placeholders = [] {
        std::map<std::string, std::string> m;
        for (const std::string& n : KnownNames()) m[n] = "";
        return m;
    }();
    try {
        // The expanded text is dropped; the call is made only for its exceptions.
        // "${output}/a.png" gets through, while "${outptu}/a.png" or "${output/a.png" throws and
        // is reported with the step number.
        Expand(text, placeholders);
    } catch (const std::exception& e) {
        Fail(step, e.what());
    }
    // Hands back the text unexpanded, which lets callers wrap a value in Checked while storing it.
    return text;
}

// Works in three stages: find the one command key, let that command's branch refuse foreign side
// keys through allowOnly, then check the value and return the matching type. Some branches build
// their result first and test for an empty text afterwards, but none returns before its checks are
// done.
Command ParseCommand(const json& item, int step) {
    if (!item.is_object() || item.empty()) Fail(step, "each step must be an object with one command");
    static const char* kCommands[] = {"send",      "frames",     "seconds",    "waitCall",       "tree",
                                      "putFile",   "print",      "hostConfig", "defaultBundles", "renderUser",
                                      "tap",       "setToggle",  "waitObject", "waitToggle",     "reachability",
                                      "saveLoop",  "touchTap",   "touchDrag",  "pinch",          "twist",
                                      "screenSize", "captureScreen", "trackingTimeline", "microphoneFile",
                                      "removeFile", "drag"};
    std::string command;
    // Looks at every key rather than stopping at the first command, so that {"tap": ..., "print":
    // ...} is refused instead of one of the two being silently ignored. Keys that are no command
    // are passed over here and judged later by allowOnly.
    for (const auto& [key, value] : item.items()) {
        for (const char* known : kCommands) {
            if (key == known) {
                if (!command.empty()) Fail(step, "two commands in one step: " + command + " and " + key);
                command = key;
            }
        }
    }
    if (command.empty()) Fail(step, "no known command in " + item.dump());
    // Refuses every key besides the command itself and those listed. A misspelt option such as
    // "timout" thus fails the step instead of leaving the default in force. Each branch has to
    // call it, with an empty list when the command has no options.
    auto allowOnly = [&](std::initializer_list<const char*> extra) {
        for (const auto& [key, value] : item.items()) {
            if (key == command) continue;
            bool ok = false;
            for (const char* e : extra) ok = ok || key == e;
            if (!ok) Fail(step, "unknown key \"" + key + "\" for " + command);
        }
    };
    const json& v = item.at(command);
    if (command == "send") {
        allowOnly({});
        if (!v.is_array() || v.size() < 2 || v.size() > 3)
            Fail(step, "send takes [object, method] or [object, method, text]");
        Send s{TextOf(v[0], step, "send's object"), TextOf(v[1], step, "send's method"), ""};
        // A text that is not a string is sent as compact JSON, so {"a": 1} arrives as {"a":1}. Its
        // braces survive Checked, because Expand reacts only to "${".
        if (v.size() == 3) s.text = v[2].is_string() ? v[2].get<std::string>() : v[2].dump();
        if (s.object.empty() || s.method.empty()) Fail(step, "send needs an object and a method name");
        Checked(s.object, step);
        Checked(s.method, step);
        Checked(s.text, step);
        return s;
    }
    if (command == "frames") {
        allowOnly({});
        // The upper limit is compared as long long, before the value is narrowed to int below.
        // Without it 4294967297 would come out as 1 where int has 32 bits.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 10'000'000)
            Fail(step, "frames must be a whole number >= 0");
        return Frames{v.get<int>()};
    }
    if (command == "seconds") {
        allowOnly({});
        return Seconds{SecondsOf(v, step, "seconds")};
    }
    if (command == "waitCall") {
        allowOnly({"args", "timeout"});
        // Without "args" the optional stays empty, which Describe shows as "(...)"; an empty list
        // is a different case and shows as "()". The default timeout is 10 seconds.
        WaitCall w{TextOf(v, step, "waitCall"), std::nullopt, 10};
        if (w.name.empty()) Fail(step, "waitCall needs a host function name");
        // `item` is const, and operator[] on a const json object is undefined for a missing key.
        // Optional keys therefore need the contains() test before they are read, here and in the
        // other branches.
        if (item.contains("args")) {
            if (!item["args"].is_array()) Fail(step, "waitCall's args must be a list");
            w.args = item["args"];
        }
        if (item.contains("timeout")) w.timeout = SecondsOf(item["timeout"], step, "timeout");
        return w;
    }
    if (command == "tree") {
        allowOnly({});
        // An empty path does not match here and falls to the test below, which refuses it as it is
        // no boolean. The whole tree is asked for with true only; false is an error too.
        if (v.is_string() && !v.get<std::string>().empty()) return Tree{Checked(v.get<std::string>(), step)};
        if (!v.is_boolean() || !v.get<bool>()) Fail(step, "tree takes true or an object path");
        return Tree{};
    }
    if (command == "putFile") {
        allowOnly({});
        if (!v.is_object()) Fail(step, "putFile takes {\"from\" or \"text\", \"to\"}");
        PutFile p;
        for (const auto& [key, value] : v.items()) {
            // Unlike send, which uses compact JSON, a "text" given as a JSON value becomes a
            // document indented by two spaces. That allows a JSON file to be written in the script
            // without escaping it.
            if (key == "from") p.from = TextOf(value, step, "putFile's from");
            else if (key == "text") p.text = value.is_string() ? value.get<std::string>() : value.dump(2);
            else if (key == "to") p.to = TextOf(value, step, "putFile's to");
            else if (key == "replace") {
                if (!value.is_object()) Fail(step, "putFile's replace must be an object of texts");
                // nlohmann::json keeps object keys sorted, so the pairs are stored in key order
                // and not in the order they were written. With "b" written before "a", the pair
                // for "a" still comes first.
                for (const auto& [from, to] : value.items()) {
                    if (from.empty()) Fail(step, "putFile's replace cannot replace an empty text");
                    p.replace.emplace_back(Checked(from, step), Checked(TextOf(to, step, "putFile's replace value"), step));
                }
            }
            else Fail(step, "unknown key \"" + key + "\" in putFile");
        }
        if (p.to.empty()) Fail(step, "putFile needs \"to\"");
        // Equal flags mean that both sources were given or neither, and both cases are errors.
        if (p.from.has_value() == p.text.has_value()) Fail(step, "putFile needs one of \"from\" and \"text\"");
        Checked(p.to, step);
        if (p.from) Checked(*p.from, step);
        if (p.text) Checked(*p.text, step);
        return p;
    }
    if (command == "hostConfig") {
        allowOnly({});
        if (!v.is_object() || v.empty()) Fail(step, "hostConfig takes an object of configuration keys");
        // Only texts directly under hostConfig are checked for ${...} names. Numbers, lists and
        // nested objects are stored as they stand.
        for (const auto& [key, value] : v.items())
            if (value.is_string()) Checked(value.get<std::string>(), step);
        return HostConfig{v};
    }
    if (command == "defaultBundles") {
        allowOnly({});
        DefaultBundles d{Checked(TextOf(v, step, "defaultBundles"), step)};
        if (d.from.empty()) Fail(step, "defaultBundles needs the folder to copy the bundles from");
        return d;
    }
    if (command == "renderUser") {
        allowOnly({"timeout"});
        RenderUser r{Checked(TextOf(v, step, "renderUser"), step), 10};
        if (r.file.empty()) Fail(step, "renderUser needs a PNG file name");
        if (item.contains("timeout")) r.timeout = SecondsOf(item["timeout"], step, "timeout");
        return r;
    }
    // A lambda rather than a value, so the text and non-empty rules apply only to the commands
    // that call it. Others, such as drag, hold an object or a list in `v` and would fail here.
    auto pathOf = [&] {
        std::string path = Checked(TextOf(v, step, command + "'s path"), step);
        if (path.empty()) Fail(step, command + " needs an object path");
        return path;
    };
    // A missing flag takes the fallback, but one that is present must be a real boolean: 1 or
    // "true" fails the step.
    auto flagOf = [&](const char* key, bool fallback) {
        if (!item.contains(key)) return fallback;
        if (!item[key].is_boolean()) Fail(step, command + "'s " + key + " must be true or false");
        return item[key].get<bool>();
    };
    if (command == "tap") {
        allowOnly({});
        return Tap{pathOf()};
    }
    if (command == "removeFile") {
        allowOnly({});
        RemoveFile r{Checked(TextOf(v, step, "removeFile"), step)};
        if (r.path.empty()) Fail(step, "removeFile needs a file path");
        return r;
    }
    if (command == "drag") {
        allowOnly({});
        if (!v.is_object()) Fail(step, "drag takes {\"path\", \"by\", \"frames\"}");
        // allowOnly sees just the keys of the step, so the keys inside the command's own object
        // need this separate test.
        for (const auto& [key, value] : v.items())
            if (key != "path" && key != "by" && key != "frames") Fail(step, "unknown key \"" + key + "\" in drag");
        if (!v.contains("path") || !v.contains("by")) Fail(step, "drag needs \"path\" and \"by\"");
        DragPath d;
        d.path = Checked(TextOf(v["path"], step, "drag's path"), step);
        if (d.path.empty()) Fail(step, "drag needs an object path");
        std::tie(d.byX, d.byY) = PointOf(v["by"], step, "drag's by");
        // When "frames" is absent the default set in DragPath stays. At least 1 is required, and
        // the upper limit keeps the value well within int.
        if (v.contains("frames")) {
            if (!v["frames"].is_number_integer() || v["frames"].get<long long>() < 1 || v["frames"].get<long long>() > 10000)
                Fail(step, "drag's frames must be a whole number from 1 to 10000");
            d.frames = v["frames"].get<int>();
        }
        return d;
    }
    if (command == "setToggle") {
        allowOnly({"on"});
        return SetToggle{pathOf(), flagOf("on", true)};
    }
    if (command == "waitObject" || command == "waitToggle") {
        // The two waits share their timeout handling but not their flag: "active" belongs to
        // waitObject and "on" to waitToggle, and using the other one's flag is an unknown key.
        allowOnly({command == "waitObject" ? "active" : "on", "timeout"});
        const double timeout = item.contains("timeout") ? SecondsOf(item["timeout"], step, "timeout") : 10;
        if (command == "waitObject") return WaitObject{pathOf(), flagOf("active", true), timeout};
        return WaitToggle{pathOf(), flagOf("on", true), timeout};
    }
    if (command == "saveLoop") {
        allowOnly({});
        // 0 is a valid count with its own meaning: Describe shows it as "until killed".
        if (!v.is_number_integer() || v.get<long long>() < 0) Fail(step, "saveLoop takes a whole number of rounds >= 0");
        return SaveLoop{v.get<long long>()};
    }
    if (command == "reachability") {
        allowOnly({});
        const std::string network = TextOf(v, step, "reachability");
        // The comparison is exact, so "Local" is refused.
        if (network != "none" && network != "local" && network != "carrier")
            Fail(step, "reachability must be \"none\", \"local\" or \"carrier\"");
        return Reachability{network};
    }
    if (command == "touchTap") {
        allowOnly({});
        const auto [x, y] = PointOf(v, step, "touchTap");
        Gesture g;
        g.kind = GestureKind::Tap;
        g.x = x;
        g.y = y;
        return g;
    }
    if (command == "touchDrag" || command == "pinch" || command == "twist") {
        allowOnly({});
        if (!v.is_object()) Fail(step, command + " takes an object (see the script format)");
        Gesture g;
        // The finger position sits under a different key per gesture. For touchDrag "from" is the
        // starting point [x, y]; for pinch "from" is a distance in pixels and the point is "at".
        const char* centre = command == "touchDrag" ? "from" : "at";
        std::vector<std::string> keys = {centre, "frames"};
        if (command == "touchDrag") keys.push_back("to");
        if (command == "pinch") keys.insert(keys.end(), {"from", "to"});
        if (command == "twist") keys.insert(keys.end(), {"distance", "degrees"});
        for (const auto& [key, value] : v.items())
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) Fail(step, "unknown key \"" + key + "\" in " + command);
        // Everything in `keys` except "frames" is required. Passing this loop is what makes the
        // v[...] reads below valid on a const object.
        for (const std::string& key : keys)
            if (key != "frames" && !v.contains(key)) Fail(step, command + " needs \"" + key + "\"");
        std::tie(g.x, g.y) = PointOf(v[centre], step, command + "'s " + centre);
        if (v.contains("frames")) {
            if (!v["frames"].is_number_integer() || v["frames"].get<long long>() < 1 || v["frames"].get<long long>() > 10000)
                Fail(step, command + "'s frames must be a whole number from 1 to 10000");
            g.frames = v["frames"].get<int>();
        }
        if (command == "touchDrag") {
            g.kind = GestureKind::Drag;
            std::tie(g.toX, g.toY) = PointOf(v["to"], step, "touchDrag's to");
        } else if (command == "pinch") {
            g.kind = GestureKind::Pinch;
            g.from = PixelsOf(v["from"], step, "pinch's from");
            g.to = PixelsOf(v["to"], step, "pinch's to");
        } else {
            g.kind = GestureKind::Twist;
            g.distance = PixelsOf(v["distance"], step, "twist's distance");
            // Any finite number is taken, negative ones included, so a twist can turn either way;
            // PixelsOf would refuse those.
            if (!v["degrees"].is_number() || !std::isfinite(v["degrees"].get<double>()))
                Fail(step, "twist's degrees must be a number");
            g.degrees = v["degrees"].get<double>();
        }
        return g;
    }
    if (command == "screenSize") {
        allowOnly({});
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
            v[0].get<long long>() < 1 || v[1].get<long long>() < 1 || v[0].get<long long>() > 8192 || v[1].get<long long>() > 8192)
            Fail(step, "screenSize takes [width, height], whole numbers from 1 to 8192");
        return ScreenSize{v[0].get<int>(), v[1].get<int>()};
    }
    if (command == "captureScreen") {
        allowOnly({});
        CaptureScreen c{Checked(TextOf(v, step, "captureScreen"), step)};
        if (c.file.empty()) Fail(step, "captureScreen needs a PNG file name");
        return c;
    }
    if (command == "trackingTimeline") {
        allowOnly({});
        // No test for an empty name follows, unlike captureScreen; the same holds for
        // microphoneFile, where Target takes an empty name as silence.
        return TrackingTimeline{Checked(TextOf(v, step, "trackingTimeline"), step)};
    }
    if (command == "microphoneFile") {
        allowOnly({});
        return MicrophoneFile{Checked(TextOf(v, step, "microphoneFile"), step)};
    }
    // Reached by "print", the one name in kCommands without a branch of its own. A name added to
    // that list without a branch above would end up here and be parsed as a print.
    allowOnly({});
    return Print{Checked(TextOf(v, step, "print"), step)};
}

}  // namespace

namespace {

// Parse errors are rethrown as runtime_error because the JSON library's exceptions do not derive
// from it, and AppendSteps catches only runtime_error when it adds the include's place to a
// message.
json ReadScriptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read script " + path);
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw std::runtime_error("script " + path + " is not JSON: " + e.what());
    }
}

// Also ends include cycles: a script that includes itself fails once the ninth level would be
// opened, instead of recursing until the stack runs out.
constexpr int kMaxIncludeDepth = 8;

// Appends the steps of one document, going down into includes where they stand. `number` is shared
// by all levels and an include uses up a number itself. With three items of which the second
// includes two steps, the numbers are 1, 2 for the include, 3 and 4 for its steps, and 5. Step
// numbers are therefore not indexes into script.steps, which holds no entry for the include.
// `folder` is that of the document being read, so nested includes are relative to the file naming
// them.
void AppendSteps(Script& script, const json& doc, const std::filesystem::path& folder, int depth, int& number) {
    // A document may be the bare list itself or an object that wraps it under "steps"; the pointer
    // settles which, so the loop below serves both.
    const json* steps = &doc;
    if (doc.is_object()) {
        for (const auto& [key, value] : doc.items()) {
            if (key != "steps" && key != "description")
                throw std::runtime_error("script: unknown key \"" + key + "\" (expected steps, description)");
        }
        if (!doc.contains("steps")) throw std::runtime_error("script: no \"steps\" list");
        if (doc.contains("description")) {
            if (!doc["description"].is_string()) throw std::runtime_error("script: description must be a text");
            // An included script's description is still checked for its type, but only the
            // outermost one is kept.
            if (depth == 0) script.description = doc["description"].get<std::string>();
        }
        steps = &doc["steps"];
    }
    if (!steps->is_array()) throw std::runtime_error("script: steps must be a list");
    for (const json& item : *steps) {
        ++number;
        // An include has to stand alone. With a second key beside it the item goes to
        // ParseCommand, which does not know "include" and refuses the step.
        if (item.is_object() && item.size() == 1 && item.contains("include")) {
            if (!item["include"].is_string() || item["include"].get<std::string>().empty())
                Fail(number, "include needs a script file name");
            if (depth + 1 > kMaxIncludeDepth) Fail(number, "includes nest deeper than 8");
            const std::filesystem::path path = folder / item["include"].get<std::string>();
            // Saved because the recursive call moves `number` on through the included steps, while
            // the error should name the step that holds the include.
            const int at = number;
            try {
                AppendSteps(script, ReadScriptFile(path.string()), path.parent_path(), depth + 1, number);
            } catch (const std::runtime_error& e) {
                // Inner levels pass the error on untouched, so it is wrapped once. The text then
                // names the outermost include and the failing step, as in "step 2 (include
                // a.json): script step 3: ...".
                if (depth > 0) throw;
                throw std::runtime_error("step " + std::to_string(at) + " (include " + path.string() + "): " + e.what());
            }
            continue;
        }
        script.steps.push_back(Step{number, ParseCommand(item, number)});
    }
}

}  // namespace

// `folder` serves as the base for relative includes and is stored in the Script. Numbering starts
// at 1, as AppendSteps increments before use.
Script ParseScript(const json& doc, const std::string& folder) {
    Script script;
    script.folder = folder;
    int number = 0;
    AppendSteps(script, doc, folder, 0, number);
    return script;
}

Script LoadScript(const std::string& path) {
    const json doc = ReadScriptFile(path);
    // Made absolute at load time, so the stored folder stays right if the working directory
    // changes later.
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    return ParseScript(doc, folder.string());
}

// The names Checked accepts while a script is read. Expand looks only at the map it is given, so a
// name listed here also needs an entry in the map used for the run; otherwise the script loads and
// the step throws when its text is expanded.
const std::vector<std::string>& KnownNames() {
    static const std::vector<std::string> names = {"root",    "userInfo",   "bundleFolder", "gifSave", "homeAction",
                                                   "film",    "doubleLens", "gifBundle",    "persistent", "data",
                                                   "script",  "source",     "frame",        "time",    "rootUrl", "content",
                                                   "output"};
    return names;
}

// Replaces each ${name} in one pass from left to right. For "${output}/a.png" with output =
// "/tmp/o", open is 0 and close is 8, the name is the 6 characters between, and copying goes on at
// 9, giving "/tmp/o/a.png". Inserted values are not scanned again, so a value that contains "${"
// stays literal and cannot cause a loop. A lone "$" is plain text, and there is no escape for
// "${".
std::string Expand(const std::string& text, const std::map<std::string, std::string>& vars) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find("${", i);
        if (open == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, open - i);
        size_t close = text.find('}', open + 2);
        if (close == std::string::npos) throw std::runtime_error("unclosed ${ in \"" + text + "\"");
        const std::string name = text.substr(open + 2, close - open - 2);
        auto it = vars.find(name);
        if (it == vars.end()) throw std::runtime_error("unknown folder ${" + name + "} in \"" + text + "\"");
        out += it->second;
        i = close + 1;
    }
    return out;
}

std::string Describe(const Command& command) {
    // Dumping as a JSON string adds the quotes and escapes line breaks and inner quotes, which
    // keeps the description on one line.
    auto q = [](const std::string& s) { return json(s).dump(); };
    // Needs an overload for every type in Command, otherwise std::visit does not compile; a new
    // command must be added here as well. It holds a reference to the local `q`, so it must not
    // outlive this call.
    struct Visitor {
        decltype(q)& quote;
        std::string operator()(const Send& s) const {
            return "send " + s.object + "." + s.method + "(" + quote(s.text) + ")";
        }
        std::string operator()(const Frames& f) const { return "frames " + std::to_string(f.count); }
        std::string operator()(const Seconds& s) const {
            // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000". The
            // gestures and drag use one for the same reason.
            std::ostringstream o;
            o << "seconds " << s.seconds;
            return o.str();
        }
        std::string operator()(const WaitCall& w) const {
            std::string args = "(...)";
            if (w.args) {
                args = "(";
                for (size_t i = 0; i < w.args->size(); ++i) args += (i ? ", " : "") + (*w.args)[i].dump();
                args += ")";
            }
            return "waitCall " + w.name + args;
        }
        std::string operator()(const Tree& t) const { return t.path.empty() ? "tree" : "tree " + quote(t.path); }
        std::string operator()(const PutFile& p) const {
            return "putFile " + (p.from ? *p.from : std::string("(text)")) + " -> " + p.to;
        }
        std::string operator()(const Print& p) const { return "print " + quote(p.text); }
        std::string operator()(const HostConfig& h) const { return "hostConfig " + h.changes.dump(); }
        std::string operator()(const DefaultBundles& d) const { return "defaultBundles " + d.from; }
        std::string operator()(const RenderUser& r) const { return "renderUser " + r.file; }
        std::string operator()(const Tap& t) const { return "tap " + quote(t.path); }
        std::string operator()(const SetToggle& t) const {
            return "setToggle " + quote(t.path) + (t.on ? " on" : " off");
        }
        std::string operator()(const WaitObject& w) const {
            return "waitObject " + quote(w.path) + (w.active ? " active" : " inactive");
        }
        std::string operator()(const WaitToggle& w) const {
            return "waitToggle " + quote(w.path) + (w.on ? " on" : " off");
        }
        std::string operator()(const Reachability& r) const { return "reachability " + r.network; }
        std::string operator()(const SaveLoop& l) const {
            return "saveLoop " + (l.rounds ? std::to_string(l.rounds) : std::string("until killed"));
        }
        std::string operator()(const Gesture& g) const {
            std::ostringstream o;
            switch (g.kind) {
                case GestureKind::Tap: o << "touchTap [" << g.x << ", " << g.y << "]"; break;
                case GestureKind::Drag:
                    o << "touchDrag [" << g.x << ", " << g.y << "] -> [" << g.toX << ", " << g.toY << "] in " << g.frames << " frames";
                    break;
                case GestureKind::Pinch:
                    o << "pinch at [" << g.x << ", " << g.y << "] " << g.from << " -> " << g.to << " px in " << g.frames << " frames";
                    break;
                case GestureKind::Twist:
                    o << "twist at [" << g.x << ", " << g.y << "] " << g.degrees << " degrees in " << g.frames << " frames";
                    break;
            }
            return o.str();
        }
        std::string operator()(const ScreenSize& s) const {
            return "screenSize " + std::to_string(s.width) + "x" + std::to_string(s.height);
        }
        std::string operator()(const CaptureScreen& c) const { return "captureScreen " + c.file; }
        std::string operator()(const TrackingTimeline& t) const { return "trackingTimeline " + quote(t.file); }
        std::string operator()(const MicrophoneFile& m) const { return "microphoneFile " + quote(m.file); }
        std::string operator()(const RemoveFile& r) const { return "removeFile " + quote(r.path); }
        std::string operator()(const DragPath& d) const {
            std::ostringstream o;
            o << "drag " << quote(d.path) << " by [" << d.byX << ", " << d.byY << "] in " << d.frames << " moves";
            return o.str();
        }
    };
    return std::visit(Visitor{q}, command);
}

}  // namespace driver
