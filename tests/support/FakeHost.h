/*
 * Answers native plug-in calls inside the test process. The constructor stores the object's
 * address in a static pointer and installs a resolver that maps entry-point names to static
 * functions; these find the object through that pointer, as a plain function pointer carries none.
 * Getters log the call and return a copy of the prepared answer, or null; the others log their
 * texts and then run the hook. Prepare answers and hook after construction and before the code
 * under test makes its calls.
 */
#pragma once
// An in-process stand-in for the host plug-in: text getters answer from `answers`, calls with text
// arguments are recorded. Installed for the life of the object.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frame/HomeNative.h"
#include "platform/NativePlugin.h"

namespace testhost {

// One object at a time: a second would take over the static pointer, and whichever is destroyed
// first would uninstall the resolver for both.
struct FakeHost {
    // Keyed by the full entry-point name, underscore included. A missing key makes the getter
    // return null, an empty value makes it return an empty string. Numbers go as text too, as for
    // `_getCurrentGifFrameRate`.
    std::map<std::string, std::string> answers;
    // `texts` is empty for getters and for calls without arguments. A null argument is stored as
    // "", so the two cannot be told apart.
    struct Call {
        std::string name;
        std::vector<std::string> texts;
    };
    std::vector<Call> calls;
    // Runs inside each recorded call that carries no answer (set it to look at the world as the host sees it).
    std::function<void(const Call&)> onCall;

    FakeHost() {
        // Set before the resolver, because a resolved function dereferences this pointer at once.
        Current() = this;
        platform::NativePlugin::SetResolver([](const char* name) -> void* { return Lookup(name); });
        // Makes HomeNative look its entry points up again, through the resolver now in place.
        HomeNative::ForgetEntryPoints();
    }
    // The pointer is cleared last, after the resolver and the remembered entry points that lead to
    // it are gone.
    ~FakeHost() {
        platform::NativePlugin::SetResolver(nullptr);
        HomeNative::ForgetEntryPoints();
        Current() = nullptr;
    }
    // The static pointer holds one address, and a copy's destructor would uninstall the original.
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // Returns copies in call order, so the result stays valid while `calls` grows.
    std::vector<Call> CallsOf(const std::string& name) const {
        std::vector<Call> out;
        for (const auto& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }

    // Returns a reference so that the constructor and destructor can assign to it. Being defined
    // in the class, it gives all source files the same pointer.
    static FakeHost*& Current() {
        static FakeHost* current = nullptr;
        return current;
    }

private:
    // Lets a string literal be a template argument. N counts the terminating zero, so "_toast" has
    // N = 7 and `text` is a complete C string.
    template <std::size_t N>
    struct Name {
        char text[N];
        constexpr Name(const char (&v)[N]) {
            for (std::size_t i = 0; i < N; ++i) text[i] = v[i];
        }
    };
    // Each name makes its own function, which is how a getter without parameters knows what it was
    // called as. Getters do not run onCall, with or without an answer.
    template <Name N>
    static char* Get() {
        auto* self = Current();
        self->calls.push_back({N.text, {}});
        auto it = self->answers.find(N.text);
        if (it == self->answers.end()) return nullptr;
        // A malloc'd copy, terminator included, that is not kept here: the caller has to release
        // it with free.
        char* out = static_cast<char*>(std::malloc(it->second.size() + 1));
        std::memcpy(out, it->second.c_str(), it->second.size() + 1);
        return out;
    }
    static void Record(Call call) {
        auto* self = Current();
        // Stored before the hook runs, so the hook finds the call already in `calls`.
        self->calls.push_back(std::move(call));
        if (self->onCall) self->onCall(self->calls.back());
    }
    template <Name N>
    static void Text1(const char* a) { Record({N.text, {a ? a : ""}}); }
    template <Name N>
    static void Text2(const char* a, const char* b) { Record({N.text, {a ? a : "", b ? b : ""}}); }
    template <Name N>
    static void None() { Record({N.text, {}}); }

    static void* Lookup(const char* name) {
        // A new entry point needs the template that matches its signature, since the caller casts
        // the void* back. Its name is written twice, once to be looked up and once to be recorded,
        // and the two must agree.
        static const std::map<std::string, void*> table = {
            {"_getCurrentFeatureSaveBundleFolder", reinterpret_cast<void*>(&Get<"_getCurrentFeatureSaveBundleFolder">)},
            {"_getCurrentUserInfoFolder", reinterpret_cast<void*>(&Get<"_getCurrentUserInfoFolder">)},
            {"_getRootUrl", reinterpret_cast<void*>(&Get<"_getRootUrl">)},
            {"_getAppCurrentVersion", reinterpret_cast<void*>(&Get<"_getAppCurrentVersion">)},
            {"_getDid", reinterpret_cast<void*>(&Get<"_getDid">)},
            {"_unityFeatureItemTapEvent", reinterpret_cast<void*>(&Text1<"_unityFeatureItemTapEvent">)},
            {"_unityFeatureChangeEvent", reinterpret_cast<void*>(&Text1<"_unityFeatureChangeEvent">)},
            {"_unityFeatureInvariant", reinterpret_cast<void*>(&None<"_unityFeatureInvariant">)},
            // Downloads of whole profiles.
            {"_unityDownloadProcess", reinterpret_cast<void*>(&Text1<"_unityDownloadProcess">)},
            {"_unityDownloadDataStatus", reinterpret_cast<void*>(&Text1<"_unityDownloadDataStatus">)},
            // The editor's end of an edit.
            {"_unityCallNativeAddPage", reinterpret_cast<void*>(&None<"_unityCallNativeAddPage">)},
            {"_unityCallbacFeatureIsChanged", reinterpret_cast<void*>(&Text2<"_unityCallbacFeatureIsChanged">)},
            {"_setUpComplete", reinterpret_cast<void*>(&Text1<"_setUpComplete">)},
            {"_wantToBack", reinterpret_cast<void*>(&None<"_wantToBack">)},
            // The AR scenes' record button.
            {"_hideRecordBtn", reinterpret_cast<void*>(&None<"_hideRecordBtn">)},
            {"_showRecordBtn", reinterpret_cast<void*>(&None<"_showRecordBtn">)},
            {"_toast", reinterpret_cast<void*>(&Text1<"_toast">)},
            {"_unityShowReviewPage", reinterpret_cast<void*>(&None<"_unityShowReviewPage">)},
            // The GIF road.
            {"_getCurrentGifBundlePath", reinterpret_cast<void*>(&Get<"_getCurrentGifBundlePath">)},
            {"_getCurrentRenderGifSaveFolder", reinterpret_cast<void*>(&Get<"_getCurrentRenderGifSaveFolder">)},
            {"_getCurrentGifFrameRate", reinterpret_cast<void*>(&Get<"_getCurrentGifFrameRate">)},
            {"_getCurrentGifFrameWidth", reinterpret_cast<void*>(&Get<"_getCurrentGifFrameWidth">)},
            {"_getCurrentGifFrameHeight", reinterpret_cast<void*>(&Get<"_getCurrentGifFrameHeight">)},
            {"_margeGifFromNativeReceived", reinterpret_cast<void*>(&Text1<"_margeGifFromNativeReceived">)},
            {"_margeGifFromNativeError", reinterpret_cast<void*>(&Text1<"_margeGifFromNativeError">)},
            {"_unityReloadData", reinterpret_cast<void*>(&Text1<"_unityReloadData">)},
            {"_unityScenarioName", reinterpret_cast<void*>(&Text1<"_unityScenarioName">)},
            {"_unityAvatatPath", reinterpret_cast<void*>(&Text1<"_unityAvatatPath">)},
            {"_unityDialogCallback", reinterpret_cast<void*>(&Text1<"_unityDialogCallback">)},
            // The profile view's height of the other user's avatar.
            {"_unityGetProfileCharacterOffset", reinterpret_cast<void*>(&Get<"_unityGetProfileCharacterOffset">)},
            // The scene manager's load notice.
            {"_loadSceneComplete", reinterpret_cast<void*>(&Text1<"_loadSceneComplete">)},
            {"_loadSceneAssetsComplete", reinterpret_cast<void*>(&Text1<"_loadSceneAssetsComplete">)},
            // Screen recordings.
            {"_getWaterMaskStatus", reinterpret_cast<void*>(&Get<"_getWaterMaskStatus">)},
            {"_switchFlashLights", reinterpret_cast<void*>(&Text1<"_switchFlashLights">)},
            {"_unityVrFilmRecordDoneCallback", reinterpret_cast<void*>(&Text1<"_unityVrFilmRecordDoneCallback">)},
            // Two-avatar GIFs and the photo takers.
            {"_margeDoubleGifFromNativeReceived", reinterpret_cast<void*>(&Text1<"_margeDoubleGifFromNativeReceived">)},
            {"_unityMyHomePhotoSaveDone", reinterpret_cast<void*>(&Text1<"_unityMyHomePhotoSaveDone">)},
            {"_unityTakePhotePath", reinterpret_cast<void*>(&Text1<"_unityTakePhotePath">)},
            // The My Home screen.
            {"_getThemeStatus", reinterpret_cast<void*>(&Get<"_getThemeStatus">)},
            {"_getAnimationPlayStatus", reinterpret_cast<void*>(&Get<"_getAnimationPlayStatus">)},
            {"_getHomeActionPath", reinterpret_cast<void*>(&Get<"_getHomeActionPath">)},
            {"_unityCharacterAnimationStatusCallback", reinterpret_cast<void*>(&Text1<"_unityCharacterAnimationStatusCallback">)},
        };
        auto it = table.find(name);
        // An unlisted name resolves to null, as an entry point the host does not have.
        return it == table.end() ? nullptr : it->second;
    }
};

}  // namespace testhost
