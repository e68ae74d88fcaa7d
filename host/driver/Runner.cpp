/*
 * Plays a script against a Target, one step after the other. Run hands each step to Do, which
 * picks the branch by the command's type, expands variables in its texts and acts through the
 * target, the host link or the file system. Waiting steps drive the engine themselves, calling
 * Step between two looks at their condition. The first error ends the script as a RunError that
 * names the step. A cursor into the recorded host calls lives on between steps, so successive call
 * waits match calls in the order they were made.
 */
#include "host/driver/Runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "host/driver/BoothFile.h"
#include "platform/App.h"
#include "platform/Settings.h"

namespace driver {
namespace {
namespace fs = std::filesystem;

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again: "a" to "aa" turns "aba" into "aabaa". `from` has to be non-empty, since an empty
// text matches at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// Six significant digits without trailing zeros: 2.0 gives "2" and 0.25 gives "0.25".
std::string Fmt(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// The time-out of one script wait. It is up once `timeout` has passed on the engine clock (or its frames
// have run) and on the wall clock both: frames run on the fixed step, but transfers and the content server
// run on the wall clock, so on a busy machine they get the same time on it.
class Deadline {
public:
    // The frame cap lets the engine side run out even if its clock stands still. A time-out of 2 s
    // at 30 frames per second allows 60 frames and 2 spare ones beyond the current frame.
    Deadline(const Target& target, double timeout)
        : target_(target),
          timeout_(timeout),
          start_(target.Time()),
          wallStart_(std::chrono::steady_clock::now()),
          cap_(target.Frame() + static_cast<long>(std::ceil(timeout * target.FramesPerSecond())) + 2) {}
    // Asked once a frame; while only the wall clock is short it paces the frames a little.
    bool Passed() const {
        // The engine side counts as up when either its clock or its frame cap has run out; only
        // then does the wall clock decide.
        if (target_.Time() - start_ < timeout_ && target_.Frame() <= cap_) return false;
        if (std::chrono::steady_clock::now() - wallStart_ >= std::chrono::duration<double>(timeout_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    }

private:
    const Target& target_;
    double timeout_;
    double start_;
    std::chrono::steady_clock::time_point wallStart_;
    long cap_;
};
}  // namespace

Runner::Runner(Target& target, HostLink& host, std::map<std::string, std::string> folders, bool echo)
    : target_(target), host_(host), folders_(std::move(folders)), echo_(echo) {}

void Runner::Run(const Script& script) {
    for (const Step& step : script.steps) {
        if (echo_) std::cout << "script: step " << step.number << ": " << Describe(step.command) << std::endl;
        try {
            Do(step, script);
        } catch (const RunError&) {
            // A RunError from a step already carries its number, so it passes through without a
            // second prefix.
            throw;
        } catch (const std::exception& e) {
            // Other exceptions know nothing of the step: a plain "no file x" gets the step's
            // number and description here.
            throw RunError("script step " + std::to_string(step.number) + " (" + Describe(step.command) +
                           "): " + e.what());
        }
    }
}

// The variables are a fresh copy for each step. `frame` and `time` hold the values from the start
// of the step, even if it then runs many frames, and they replace folders of the same name.
void Runner::Do(const Step& step, const Script& script) {
    auto vars = folders_;
    vars["script"] = script.folder;
    vars["frame"] = std::to_string(target_.Frame());
    vars["time"] = Fmt(target_.Time());
    const Command& c = step.command;
    if (const Send* s = std::get_if<Send>(&c)) {
        target_.Send(Expand(s->object, vars), Expand(s->method, vars), Expand(s->text, vars));
    } else if (const Frames* f = std::get_if<Frames>(&c)) {
        for (int i = 0; i < f->count; ++i) target_.Step();
    } else if (const Seconds* s = std::get_if<Seconds>(&c)) {
        // Small guard against an engine whose clock does not move: at most twice the frames the time needs.
        const double end = target_.Time() + s->seconds;
        // For 1.5 s at 30 frames per second the cap is 2 * 45 + 2 = 92 frames ahead.
        const long cap = target_.Frame() + 2 * static_cast<long>(std::ceil(s->seconds * target_.FramesPerSecond())) + 2;
        // The small tolerance absorbs rounding in the summed frame times; without it a clock that
        // lands a hair below `end` would cost one frame more.
        while (target_.Time() < end - 1e-9) {
            if (target_.Frame() > cap) throw RunError("script step " + std::to_string(step.number) + ": engine time stands still");
            target_.Step();
        }
    } else if (const WaitCall* w = std::get_if<WaitCall>(&c)) {
        Wait(*w, step.number);
    } else if (const Tree* t = std::get_if<Tree>(&c)) {
        const std::string path = Expand(t->path, vars);
        const std::string tree = target_.Tree(path);
        // Only a named path must be found; with an empty path an empty tree is printed as it is.
        if (!path.empty() && tree.empty())
            throw RunError("script step " + std::to_string(step.number) + ": no active object " + path);
        std::cout << tree << std::flush;
    } else if (const PutFile* p = std::get_if<PutFile>(&c)) {
        const fs::path to = Expand(p->to, vars);
        std::error_code ec;
        // An error here is not looked at, because the copy or write below then fails and reports
        // it. A relative `to` counts from the working directory, while a relative `from` counts
        // from the script's folder.
        if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
        // Without replacements the file is copied as it stands; otherwise its whole content goes
        // through memory as text.
        if (p->from && p->replace.empty()) {
            fs::path from = Expand(*p->from, vars);
            if (from.is_relative()) from = fs::path(script.folder) / from;
            if (!fs::is_regular_file(from)) throw std::runtime_error("no file " + from.string());
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
            if (ec) throw std::runtime_error("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
        } else {
            std::string text;
            if (p->from) {
                fs::path from = Expand(*p->from, vars);
                if (from.is_relative()) from = fs::path(script.folder) / from;
                std::ifstream in(from, std::ios::binary);
                if (!in || !fs::is_regular_file(from)) throw std::runtime_error("no file " + from.string());
                std::ostringstream whole;
                whole << in.rdbuf();
                text = whole.str();
            } else {
                // Reached only without `from`, so the command must carry `text`.
                text = Expand(*p->text, vars);
            }
            // Each replacement works on the result of the one before: "a" to "b" followed by "b"
            // to "c" turns "a" into "c".
            for (const auto& [a, b] : p->replace) text = ReplaceAll(text, Expand(a, vars), Expand(b, vars));
            std::ofstream out(to, std::ios::binary | std::ios::trunc);
            out << text;
            // Closed before the test, since a failure to write buffered data may show only when it
            // is flushed.
            out.close();
            if (!out) throw std::runtime_error("cannot write " + to.string());
        }
    } else if (const Print* p = std::get_if<Print>(&c)) {
        std::cout << "script: " << Expand(p->text, vars) << std::endl;
    } else if (const HostConfig* h = std::get_if<HostConfig>(&c)) {
        // Starts from the configuration in force, so settings the step does not name keep their
        // values. Variables are expanded in top-level text values only; texts inside arrays or
        // objects are taken as written.
        nlohmann::json config = host_.Config();
        for (const auto& [key, value] : h->changes.items())
            config[key] = value.is_string() ? nlohmann::json(Expand(value.get<std::string>(), vars)) : value;
        host_.Configure(config);
    } else if (const DefaultBundles* d = std::get_if<DefaultBundles>(&c)) {
        KeepDefaultBundles(Expand(d->from, vars));
    } else if (const RenderUser* r = std::get_if<RenderUser>(&c)) {
        RenderUserStep(*r, vars, step.number);
    } else if (const Tap* t = std::get_if<Tap>(&c)) {
        const std::string path = Expand(t->path, vars);
        // Asked first so that a missing or inactive object gets its own message, apart from a tap
        // that nothing took.
        if (!target_.IsActive(path)) throw RunError("script step " + std::to_string(step.number) + ": no active object " + path);
        if (!target_.Tap(path)) throw RunError("script step " + std::to_string(step.number) + ": nothing took the tap on " + path);
    } else if (const DragPath* d = std::get_if<DragPath>(&c)) {
        const std::string path = Expand(d->path, vars);
        if (!target_.IsActive(path)) throw RunError("script step " + std::to_string(step.number) + ": no active object " + path);
        if (!target_.Drag(path, d->byX, d->byY, d->frames))
            throw RunError("script step " + std::to_string(step.number) + ": nothing took the drag on " + path);
    } else if (const FillBooth* f = std::get_if<FillBooth>(&c)) {
        const std::string from = Expand(f->from, vars);
        const fs::path to = OutputFile(Expand(f->to, vars));
        const std::string text = Utils::FileUtility::ReadText(from);
        // An empty file is reported in the same way as a missing one.
        if (text.empty()) throw RunError("script step " + std::to_string(step.number) + ": fillBoothFile: no booth file " + from);
        FilledBoothFile filled;
        try {
            filled = FillBoothFile(text, Expand(f->folder, vars));
        } catch (const std::runtime_error& e) {
            throw RunError("script step " + std::to_string(step.number) + ": fillBoothFile: " + e.what());
        }
        if (!Utils::FileUtility::WriteText(to.string(), filled.text))
            throw RunError("script step " + std::to_string(step.number) + ": fillBoothFile: cannot write " + to.string());
        std::cout << "script: booth file " << fs::absolute(to).string() << " (" << filled.paths << " paths filled)" << std::endl;
    } else if (const RemoveFile* r = std::get_if<RemoveFile>(&c)) {
        RemoveFileStep(Expand(r->path, vars), step.number);
    } else if (const SetToggle* t = std::get_if<SetToggle>(&c)) {
        const std::string path = Expand(t->path, vars);
        if (!target_.SetToggle(path, t->on))
            throw RunError("script step " + std::to_string(step.number) + ": no active toggle " + path);
    } else if (const WaitObject* w = std::get_if<WaitObject>(&c)) {
        const std::string path = Expand(w->path, vars);
        // With `active` false the step waits for the object to go away or become inactive.
        const bool active = w->active;
        WaitFor([&] { return target_.IsActive(path) == active; }, w->timeout, step.number, Describe(c));
    } else if (const Gesture* g = std::get_if<Gesture>(&c)) {
        GestureStep(*g);
    } else if (const ScreenSize* s = std::get_if<ScreenSize>(&c)) {
        target_.SetScreenSize(s->width, s->height);
    } else if (const CaptureScreen* cap = std::get_if<CaptureScreen>(&c)) {
        const fs::path file = OutputFile(Expand(cap->file, vars));
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        const auto [w, h] = target_.CaptureScreen(file.string());
        std::cout << "script: screen " << fs::absolute(file).string() << " (" << w << "x" << h << ")" << std::endl;
    } else if (const TrackingTimeline* t = std::get_if<TrackingTimeline>(&c)) {
        const std::string file = Expand(t->file, vars);
        // An empty name skips the check and is passed on to the target as it is.
        if (!file.empty() && !fs::is_regular_file(file)) throw std::runtime_error("no file " + file);
        target_.SetTrackingTimeline(file);
    } else if (const MicrophoneFile* m = std::get_if<MicrophoneFile>(&c)) {
        const std::string file = Expand(m->file, vars);
        if (!file.empty() && !fs::is_regular_file(file)) throw std::runtime_error("no file " + file);
        target_.SetMicrophoneFile(file);
    } else if (const WaitToggle* w = std::get_if<WaitToggle>(&c)) {
        const std::string path = Expand(w->path, vars);
        const bool on = w->on;
        // An empty optional equals neither on nor off, so the wait goes on until the toggle gives
        // an answer, even when it waits for off.
        WaitFor([&] { return target_.ToggleIsOn(path) == std::optional<bool>(on); }, w->timeout, step.number, Describe(c));
    } else if (const SaveLoop* l = std::get_if<SaveLoop>(&c)) {
        SaveLoopStep(*l);
    } else if (const Reachability* r = std::get_if<Reachability>(&c)) {
        using platform::NetworkReachability;
        // Any text other than "none" and "carrier" selects the local network.
        platform::App::SetInternetReachability(r->network == "none"    ? NetworkReachability::NotReachable
                                               : r->network == "carrier" ? NetworkReachability::ReachableViaCarrierDataNetwork
                                                                         : NetworkReachability::ReachableViaLocalAreaNetwork);
    }
}

// Zero rounds means no end: the loop then stops only when a write fails or the process is ended.
// Within a round all values share one suffix, so in round 3 the part "top" names "item_3" and
// "g_top_3", and a file with mixed suffixes would show a mix of rounds.
void Runner::SaveLoopStep(const SaveLoop& loop) {
    // The parts of a profile, so each file is a few kilobytes like a real one.
    static const char* const kParts[] = {"top",   "bottom",   "shoe",      "head",    "haircut", "eyebrow", "eyeball",
                                         "glass", "mouth",    "eyeshape",  "eyemakeup", "eyelash", "suit"};
    std::cout << "script: save loop" << std::endl;
    for (long long n = 0; loop.rounds == 0 || n < loop.rounds; ++n) {
        const std::string round = "_" + std::to_string(n);
        Help::Dictionary profile;
        for (const std::string part : kParts) {
            const std::string url = "http://127.0.0.1:8080/packs/female/" + part + "/item" + round;
            profile["female" + part] = url + "," + url + ",g_" + part + round;
            profile["female" + part + "color"] = "RGBA(0.392, 0.271, 0.188, 1.000)" + round;
        }
        // The round number is stored only after the profile write reported success, and the
        // "saved" line comes after both. The last number printed therefore belongs to a round in
        // which all these calls had returned.
        if (!Help::DictionaryToJson(profile)) throw std::runtime_error("Character.json could not be written in round " + std::to_string(n));
        platform::Settings::SetString("crashTestRound", std::to_string(n));
        platform::Settings::Save();
        std::cout << "script: saved " << n << std::endl;
    }
}

// Deletes one regular file, and only below one of the listed folders. `refuse` always throws, so
// each check below can rely on those before it.
void Runner::RemoveFileStep(const std::string& path, int stepNumber) {
    auto refuse = [&](const std::string& why) {
        throw RunError("script step " + std::to_string(stepNumber) + ": removeFile " + path + ": " + why);
    };
    if (path.empty() || fs::path(path).is_relative()) refuse("not an absolute path");
    std::error_code ec;
    // Resolved through links, so neither ".." nor a link leads out of the folders a script may change.
    const fs::path file = fs::weakly_canonical(fs::path(path), ec);
    if (ec) refuse(ec.message());
    bool inside = false;
    for (const char* name : {"root", "userInfo", "bundleFolder", "gifSave", "homeAction", "film", "doubleLens", "gifBundle",
                             "persistent", "output"}) {
        auto it = folders_.find(name);
        if (it == folders_.end() || it->second.empty()) continue;
        // The folder is resolved in the same way as the file, so that the two compare part by part
        // even if one was given through a link.
        const fs::path folder = fs::weakly_canonical(fs::path(it->second), ec);
        // A folder that cannot be resolved grants nothing, and a listed folder is not inside
        // itself.
        if (ec || folder == file) continue;
        // Compares whole path parts, not characters. For "/d/out" and "/d/out/a.gif" the folder
        // runs out first and "a.gif" is left, so the file is inside; "/d/output/a.gif" differs at
        // the second name and is not.
        const auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
        if (f == folder.end() && p != file.end()) inside = true;
    }
    if (!inside) refuse("outside the host's folders and the app's data");
    const fs::file_status status = fs::symlink_status(file, ec);
    // A file that is already gone is no error, so a script can clean up without knowing whether an
    // earlier run left something.
    if (!fs::exists(status)) {
        std::cout << "script: no file " << file.string() << " to remove" << std::endl;
        return;
    }
    if (!fs::is_regular_file(status)) refuse("not a file");
    if (!fs::remove(file, ec) || ec) refuse("cannot remove: " + ec.message());
    std::cout << "script: removed " << file.string() << std::endl;
}

// The condition is asked before the deadline. One that already holds costs no frame, and one that
// comes true in the last frame still counts.
void Runner::WaitFor(const std::function<bool()>& done, double timeout, int stepNumber, const std::string& what) {
    const Deadline deadline(target_, timeout);
    while (!done()) {
        if (deadline.Passed())
            throw RunError("script step " + std::to_string(stepNumber) + ": " + what + " not seen within " + Fmt(timeout) + " s");
        target_.Step();
    }
}

// Empties the bundle folder and fills it again with the default bundles found in `from`. The
// source is checked before anything is deleted, so a mistyped path leaves the present bundles in
// place.
void Runner::KeepDefaultBundles(const std::string& from) {
    auto it = folders_.find("bundleFolder");
    if (it == folders_.end() || it->second.empty()) throw std::runtime_error("no bundle folder");
    const fs::path bundles = it->second;
    if (!fs::is_directory(from)) throw std::runtime_error("no bundle folder to copy from: " + from);
    std::error_code ec;
    fs::remove_all(bundles, ec);
    fs::create_directories(bundles, ec);
    if (ec) throw std::runtime_error("cannot make " + bundles.string() + ": " + ec.message());
    int copied = 0;
    for (const std::string& name : Help::DEFAULT_AB_NAMES) {
        const fs::path source = fs::path(from) / name;
        // Names without a source are left out of the count, and a name that is already there is
        // not copied again.
        if (!fs::exists(source) || fs::exists(bundles / name)) continue;
        fs::copy(source, bundles / name, fs::copy_options::recursive, ec);
        if (ec) throw std::runtime_error("cannot copy " + source.string() + ": " + ec.message());
        ++copied;
    }
    std::cout << "script: bundle folder holds the " << copied << " bundles that ship with the app" << std::endl;
}

// Relative names go below the "output" folder, or the working directory if there is none; absolute
// names stay as they are. With output "/tmp/o", "shots/a.png" becomes "/tmp/o/shots/a.png".
std::string Runner::OutputFile(const std::string& name) const {
    fs::path file = name;
    if (file.is_relative()) {
        auto it = folders_.find("output");
        file = fs::path(it == folders_.end() ? std::string(".") : it->second) / file;
    }
    return file.string();
}

void Runner::GestureStep(const Gesture& g) {
    const platform::Vector2 at{float(g.x), float(g.y)};
    std::vector<TouchFrame> frames;
    switch (g.kind) {
        case GestureKind::Tap: frames = TapTouches(at); break;
        case GestureKind::Drag: frames = DragTouches(at, {float(g.toX), float(g.toY)}, g.frames); break;
        case GestureKind::Pinch: frames = PinchTouches(at, g.from, g.to, g.frames); break;
        case GestureKind::Twist: frames = TwistTouches(at, g.distance, g.degrees, g.frames); break;
    }
    // One touch state per engine frame, set before the step so that this very frame sees it.
    for (const TouchFrame& f : frames) {
        target_.SetTouches(f);
        target_.Step();
    }
}

void Runner::RenderUserStep(const RenderUser& r, const std::map<std::string, std::string>& vars, int stepNumber) {
    fs::path file = OutputFile(Expand(r.file, vars));
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // Shared with the callback, which may still be called after a time-out has left this function;
    // a plain local would be gone by then.
    auto assembled = std::make_shared<bool>(false);
    target_.CreateUserAvatar([assembled] { *assembled = true; });
    const Deadline deadline(target_, r.timeout);
    // Both are needed: the callback has to have come and the target has to report the avatar as
    // shown.
    while (!*assembled || !target_.UserAvatarShown()) {
        if (deadline.Passed()) {
            target_.DestroyUserAvatar();
            throw RunError("script step " + std::to_string(stepNumber) + ": the user's avatar was not assembled within " +
                           Fmt(r.timeout) + " s");
        }
        target_.Step();
    }
    // The avatar is destroyed on this path too, so a failed render does not leave it in the scene
    // for later steps.
    try {
        target_.RenderUserFront(file.string(), 512);
    } catch (...) {
        target_.DestroyUserAvatar();
        throw;
    }
    target_.DestroyUserAvatar();
    target_.Step();  // the avatar is gone before the next step
    std::cout << "script: user avatar front view " << fs::absolute(file).string() << " (512x512)" << std::endl;
}

// Looks for a recorded host call with the given name and, if the step has them, equal arguments.
// Calls made before this step began count as long as they lie behind the last match, so a quick
// reply to an earlier step is not missed.
void Runner::Wait(const WaitCall& wait, int stepNumber) {
    const Deadline deadline(target_, wait.timeout);
    int next = cursor_;  // calls before this one were looked at already
    for (;;) {
        const nlohmann::json calls = host_.Calls(next);
        for (size_t i = 0; i < calls.size(); ++i) {
            const nlohmann::json& call = calls[i];
            if (call["name"] != wait.name) continue;
            if (wait.args && call["args"] != *wait.args) continue;
            // Moves just past the match: with `next` 4 and a match at `i` 2 the next wait starts
            // at call 7. Calls skipped on the way are not offered again, while a wait that times
            // out leaves the cursor where it was.
            cursor_ = next + static_cast<int>(i) + 1;
            return;
        }
        // Goes past the calls just examined, so the next round fetches only those added since.
        next += static_cast<int>(calls.size());
        if (deadline.Passed())
            throw RunError("script step " + std::to_string(stepNumber) + ": " + Describe(wait) + " not seen within " +
                           Fmt(wait.timeout) + " s");
        target_.Step();
    }
}

}  // namespace driver
