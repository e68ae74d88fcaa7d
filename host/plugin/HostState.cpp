/*
 * Keeps one process-wide host state: the configuration, the record of calls, the listener and the
 * last error, guarded by one mutex. A bound function enters through Note, Change or one of the
 * Answer functions, which take the lock, make sure a configuration exists, do their work and pass
 * the call to Finish. Finish records it, releases the lock and tells the listener. Configure
 * builds a new configuration apart from the shared state and moves it in when it is complete, so
 * readers see the old or the new one.
 */
#include "host/plugin/HostState.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// hasResult separates a notice, which has no answer, from an answer that was null.
struct Call {
    std::string name;
    json args;
    bool hasResult = false;
    json result;
};

struct State {
    std::mutex mutex;
    bool configured = false;
    Config config;
    std::vector<Call> calls;
    void (*listener)(const char*, void*) = nullptr;
    void* listenerUser = nullptr;
    std::string lastError;
};

// A function-local static is built on first use, and just once even when threads race for it, so
// no start-up call is needed.
State& state() {
    static State s;
    return s;
}

std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

char* CopyOut(const std::string& text) {
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (!buffer) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// Switches and numbers may be written as JSON flags or numbers; the host answers them as texts.
std::string AsText(const json& value, const char* key) {
    // true gives "1", 15 gives "15" and 0.5 gives "0.5". Null, lists and objects are refused with
    // the key in the message.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number()) return Dump(value);
    throw std::runtime_error(std::string("\"") + key + "\" must be a text, a flag or a number");
}

// An empty path stays empty and an absolute one is kept. With root /tmp/tavimo-host, "gif" becomes
// /tmp/tavimo-host/gif.
std::string UnderRoot(const std::string& root, const std::string& path) {
    if (path.empty()) return path;
    fs::path p(path);
    if (p.is_absolute()) return path;
    std::string joined = (fs::path(root) / p).string();
    return joined;
}

// The folder names are still relative here; Settle has to run before the result is used.
Config Defaults() {
    Config c;
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    c.root = ((ec ? fs::path("/tmp") : temp) / "tavimo-host").string();
    c.featureBundleFolder = "bundles";
    c.userInfoFolder = "userinfo";
    c.gifSaveFolder = "gif";
    c.homeActionPath = "homeaction";
    c.filmPath = "film";
    c.doubleLensBundlePath = "lens/";
    c.gifBundlePath = "gifpack";
    c.rootUrl = "http://127.0.0.1:8080/";
    c.appVersion = "1.0.0";
    c.did = "desktop-host-0001";
    c.theme = "0";
    c.animationPlay = "1";
    c.waterMask = "0";
    c.gifFrameRate = "15";
    c.gifFrameWidth = "320";
    c.gifFrameHeight = "320";
    c.profileCharacterOffset = "0";
    c.initSceneName = "Home";
    c.userCount = "1";
    c.arInitWithFrontCamera = "0";
    // These keys are also the list of apps that Parse accepts.
    c.installed = {{"facebook", 0}, {"musiclly", 0}, {"instagram", 0}, {"snapchat", 0}};
    return c;
}

// Folders resolved under the root; the ones the host owns are created.
void Settle(Config& c) {
    c.root = fs::absolute(fs::path(c.root)).lexically_normal().string();
    for (std::string* folder : {&c.featureBundleFolder, &c.userInfoFolder, &c.gifSaveFolder, &c.homeActionPath,
                                &c.filmPath, &c.doubleLensBundlePath, &c.gifBundlePath, &c.recordVideoPath}) {
        *folder = UnderRoot(c.root, *folder);
    }
    std::error_code ec;
    // gifBundlePath and recordVideoPath are resolved above but left out here, so they are not
    // created.
    for (const std::string* folder : {&c.featureBundleFolder, &c.userInfoFolder, &c.gifSaveFolder,
                                      &c.homeActionPath, &c.filmPath, &c.doubleLensBundlePath}) {
        if (!folder->empty()) fs::create_directories(*folder, ec);
    }
}

// Starts from the defaults, so a key left out keeps its default value. Throws on the first
// problem; the partly filled Config is local and is dropped with it.
Config Parse(const json& doc) {
    if (!doc.is_object()) throw std::runtime_error("the configuration must be a JSON object");
    Config c = Defaults();
    const std::map<std::string, std::string Config::*> texts = {
        {"root", &Config::root},
        {"featureBundleFolder", &Config::featureBundleFolder},
        {"userInfoFolder", &Config::userInfoFolder},
        {"gifSaveFolder", &Config::gifSaveFolder},
        {"homeActionPath", &Config::homeActionPath},
        {"filmPath", &Config::filmPath},
        {"doubleLensBundlePath", &Config::doubleLensBundlePath},
        {"gifBundlePath", &Config::gifBundlePath},
        {"recordVideoPath", &Config::recordVideoPath},
        {"rootUrl", &Config::rootUrl},
        {"appVersion", &Config::appVersion},
        {"did", &Config::did},
        {"theme", &Config::theme},
        {"animationPlay", &Config::animationPlay},
        {"waterMask", &Config::waterMask},
        {"gifFrameRate", &Config::gifFrameRate},
        {"gifFrameWidth", &Config::gifFrameWidth},
        {"gifFrameHeight", &Config::gifFrameHeight},
        {"profileCharacterOffset", &Config::profileCharacterOffset},
        {"initSceneName", &Config::initSceneName},
        {"userCount", &Config::userCount},
        {"arInitWithFrontCamera", &Config::arInitWithFrontCamera},
    };
    for (const auto& [key, value] : doc.items()) {
        if (auto it = texts.find(key); it != texts.end()) {
            c.*(it->second) = AsText(value, key.c_str());
        } else if (key == "photoBoothOtherJson") {
            // An inline object is kept as compact text, so {"a": 1} is answered as {"a":1}; a text
            // is taken as it is.
            c.photoBoothOtherJson = value.is_string() ? value.get<std::string>() : Dump(value);
        } else if (key == "maxCountOfAvatars" || key == "networkStatus") {
            if (!value.is_number_integer()) throw std::runtime_error("\"" + key + "\" must be an integer");
            (key == "networkStatus" ? c.networkStatus : c.maxCountOfAvatars) = value.get<int>();
        } else if (key == "avatarJsonPaths") {
            if (!value.is_array()) throw std::runtime_error("\"avatarJsonPaths\" must be a list of texts");
            for (const json& p : value) {
                if (!p.is_string()) throw std::runtime_error("\"avatarJsonPaths\" must be a list of texts");
                c.avatarJsonPaths.push_back(p.get<std::string>());
            }
        } else if (key == "installed") {
            if (!value.is_object()) throw std::runtime_error("\"installed\" must be an object of app name to 0/1");
            for (const auto& [app, flag] : value.items()) {
                if (!c.installed.count(app)) throw std::runtime_error("\"installed\" has an unknown app \"" + app + "\"");
                if (!flag.is_boolean() && !flag.is_number_integer())
                    throw std::runtime_error("\"installed\"." + app + " must be 0/1 or a flag");
                c.installed[app] = flag.is_boolean() ? (flag.get<bool>() ? 1 : 0) : flag.get<int>();
            }
        } else if (key == "nullTexts") {
            if (!value.is_array()) throw std::runtime_error("\"nullTexts\" must be a list of function names");
            for (const json& n : value) {
                if (!n.is_string()) throw std::runtime_error("\"nullTexts\" must be a list of function names");
                // The names are not checked against the exports. AnswerText compares them with the
                // recorded name, so an entry has to read "_getDid", underscore included.
                c.nullTexts.insert(n.get<std::string>());
            }
        } else {
            throw std::runtime_error("unknown configuration key \"" + key + "\"");
        }
    }
    // Has to follow the loop: JSON objects are walked in key order, so gifSaveFolder is read
    // before root, and joining earlier would use the default root.
    Settle(c);
    return c;
}

// The caller must hold the mutex. Builds the defaults on first use and after a reset, which also
// touches the disk through Settle.
Config& ConfigLocked(State& s) {
    if (!s.configured) {
        s.config = Defaults();
        Settle(s.config);
        s.configured = true;
    }
    return s.config;
}

// Appends the call and hands its line to the listener outside the lock (the listener may read the record).
void Finish(std::unique_lock<std::mutex>& lock, Call call) {
    State& s = state();
    auto listener = s.listener;
    void* user = s.listenerUser;
    // Built before the call is moved into the record, which would leave its name and arguments
    // empty. No text is made when nobody listens.
    std::string line = listener ? FormatLine(call.name, call.args, call.hasResult ? &call.result : nullptr) : "";
    s.calls.push_back(std::move(call));
    // The mutex is not recursive, so a listener that asks for the record would deadlock if it were
    // still held. With several threads, lines can therefore reach the listener in another order
    // than the record.
    lock.unlock();
    if (listener) listener(line.c_str(), user);
}

}  // namespace

json Text(const char* text) { return text ? json(std::string(text)) : json(nullptr); }

// A null pointer leaves out the arrow, while JSON null prints it: host: _toast("hi") against host:
// _getDid() -> null.
std::string FormatLine(const std::string& name, const json& args, const json* result) {
    std::string line = "host: " + name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) line += ", ";
        line += Dump(args[i]);
    }
    line += ")";
    if (result) line += " -> " + Dump(*result);
    return line;
}

void Note(const char* name, json args) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    ConfigLocked(s);
    Finish(lock, Call{name, std::move(args), false, nullptr});
}

char* AnswerText(const char* name, json args, std::string (*answer)(Config&, const json&)) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    Config& c = ConfigLocked(s);
    // Runs under the lock, so an answer function must not call back into this interface. It reads
    // args before they are moved into the record.
    std::string text = answer(c, args);
    // Null is returned for names in nullTexts and when malloc fails; the record then shows null
    // too, matching what the caller received.
    char* out = c.nullTexts.count(name) ? nullptr : CopyOut(text);
    Finish(lock, Call{name, std::move(args), true, out ? json(text) : json(nullptr)});
    return out;
}

int AnswerInt(const char* name, json args, int (*answer)(Config&, const json&)) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    int value = answer(ConfigLocked(s), args);
    Finish(lock, Call{name, std::move(args), true, value});
    return value;
}

void Change(const char* name, json args, void (*change)(Config&, const json&)) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    change(ConfigLocked(s), args);
    Finish(lock, Call{name, std::move(args), false, nullptr});
}

void AnswerOut(const char* name, int* out, int (*answer)(Config&)) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    int value = answer(ConfigLocked(s));
    if (out) *out = value;
    Finish(lock, Call{name, json::array(), true, out ? json(value) : json(nullptr)});
}

bool Configure(const std::string& jsonText, std::string& error) {
    Config parsed;
    try {
        // Parsing, folder creation included, happens before the lock is taken. On failure the
        // shared configuration is untouched.
        parsed = Parse(json::parse(jsonText));
    } catch (const std::exception& e) {
        error = std::string("bad host configuration: ") + e.what();
        return false;
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.config = std::move(parsed);
    s.configured = true;
    return true;
}

// Folders come out absolute. The keys are those Parse accepts, so the result can be given back to
// Configure; a new setting has to be added in both places.
json EffectiveConfig() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Config& c = ConfigLocked(s);
    return json{
        {"root", c.root},
        {"featureBundleFolder", c.featureBundleFolder},
        {"userInfoFolder", c.userInfoFolder},
        {"gifSaveFolder", c.gifSaveFolder},
        {"homeActionPath", c.homeActionPath},
        {"filmPath", c.filmPath},
        {"doubleLensBundlePath", c.doubleLensBundlePath},
        {"gifBundlePath", c.gifBundlePath},
        {"recordVideoPath", c.recordVideoPath},
        {"rootUrl", c.rootUrl},
        {"appVersion", c.appVersion},
        {"did", c.did},
        {"theme", c.theme},
        {"animationPlay", c.animationPlay},
        {"waterMask", c.waterMask},
        {"gifFrameRate", c.gifFrameRate},
        {"gifFrameWidth", c.gifFrameWidth},
        {"gifFrameHeight", c.gifFrameHeight},
        {"profileCharacterOffset", c.profileCharacterOffset},
        {"photoBoothOtherJson", c.photoBoothOtherJson},
        {"initSceneName", c.initSceneName},
        {"userCount", c.userCount},
        {"maxCountOfAvatars", c.maxCountOfAvatars},
        {"networkStatus", c.networkStatus},
        {"avatarJsonPaths", c.avatarJsonPaths},
        {"arInitWithFrontCamera", c.arInitWithFrontCamera},
        {"installed", c.installed},
        {"nullTexts", c.nullTexts},
    };
}

json Calls(int first) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    json out = json::array();
    // A negative start counts as 0, and one past the end gives an empty list.
    for (size_t i = first < 0 ? 0 : static_cast<size_t>(first); i < s.calls.size(); ++i) {
        const Call& c = s.calls[i];
        json entry = {{"name", c.name}, {"args", c.args}};
        if (c.hasResult) entry["result"] = c.result;
        out.push_back(std::move(entry));
    }
    return out;
}

int CallCount() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.calls.size());
}

void ClearCalls() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
}

void SetListener(void (*listener)(const char*, void*), void* user) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Both are set under one lock, so Finish cannot pair a listener with another's user pointer. A
    // call already past its unlock can still reach the old listener.
    s.listener = listener;
    s.listenerUser = user;
}

void ResetAll() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The old values stay in place until the next use, when ConfigLocked replaces them with
    // defaults. Folders on disk are not removed.
    s.configured = false;
    s.calls.clear();
    s.listener = nullptr;
    s.listenerUser = nullptr;
    s.lastError.clear();
}

std::string LastError() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastError;
}

void SetLastError(std::string error) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.lastError = std::move(error);
}

}  // namespace host
