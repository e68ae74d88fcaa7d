/*
 * Switches scenes in two halves joined by the scene manager's loaded event. LoadScene records the
 * target in currentScene and starts the asynchronous load; OnSceneLoaded later clears the caches,
 * tells listeners and the host, and starts a coroutine that calls the registered handlers and
 * polls them until they are ready or time runs out. Both halves share currentScene and isLoading.
 * Handlers are held as raw pointers beside a liveness record, which the calls and polls go
 * through. The button and host messages mostly write settings or invoke optional service hooks.
 */
#include "frame/Home.h"

#include <algorithm>

#include "frame/FileUtility.h"
#include "frame/FrameServices.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

using platform::Log;

const std::vector<std::string>& Home::SceneNames() {
    static const std::vector<std::string> names = {SCENE_HOME,       SCENE_AR_SINGLE,      SCENE_AR_SINGLE_ARKIT,
                                                   SCENE_AR_MULTI,   SCENE_AR_MULTI_ARKIT, SCENE_SEX_SEL,
                                                   SCENE_CHAR_SETUP, SCENE_TEST_AR_SINGLE, SCENE_TEST_AR_MULTI,
                                                   SCENE_AR_WIKITUBE, SCENE_PROFILE, SCENE_MY_HOME};
    return names;
}

void Home::Awake() {
    Utils::MonoSingleton<Home>::Awake();
    // Only the remembered instance subscribes, and only once; a second subscription would run the
    // whole load sequence twice per scene.
    if (IsRememberedInstance() && !subscribed_) {
        subscribed_ = true;
        sceneLoadedToken_ = platform::SceneManager::sceneLoaded().Subscribe(
            [self = platform::Ref<Home>(this)](platform::Scene* s, platform::LoadSceneMode m) {
                if (self) self->OnSceneLoaded(s, m);
            });
    }
    // The host's feature bundle folder joins the asset-pack search paths (a repeat changes nothing).
    if (FrameServices::addAssetSearchPath && FrameServices::bodyBundleSaveFolder) {
        const std::string folder = FrameServices::bodyBundleSaveFolder();
        if (!folder.empty()) FrameServices::addAssetSearchPath(folder + "?", false);
    }
    // The in-app log viewer is left out of this build: there is no screen to show it on.
    // A kill during a write of Character.json leaves its temporary file; the first start after it removes it.
    // Only a folder the host names in full is looked at; a refused answer is reported by the writers that need it.
    if (IsRememberedInstance()) {
        const std::string folder = HomeNative::_getCurrentUserInfoFolder();
        if (folder.size() > 1 && folder.front() == '/')
            Utils::FileUtility::RemoveStaleTemporaries(folder + "/" + Help::CharacterJsonName);
    }
}

void Home::Start() { lastTime = platform::Time::time(); }

void Home::OnDestroy() {
    // The token means something only while subscribed_ is true; an instance that never subscribed
    // must not hand in the default 0.
    if (subscribed_) platform::SceneManager::sceneLoaded().Unsubscribe(sceneLoadedToken_);
    subscribed_ = false;
}

void Home::LoadScene(const std::string& sceneName) {
    Help::DebugLog("2 LoadScene == " + sceneName);
    if (currentScene == sceneName) {
        HomeNative::_loadSceneComplete(currentScene);
        return;
    }
    // An unknown name would leave the manager loading for good: refuse it and change nothing.
    if (!platform::SceneManager::HasScene(sceneName)) {
        Log::Error("Home::LoadScene unknown scene : " + sceneName);
        return;
    }
    // Ends the post-processing of the previous scene. Left running, it would read currentScene at
    // its end and report the new scene's assets as complete too early.
    StopAllCoroutines();
    isLoading = false;
    platform::Settings::SetInt("characterIsChange", 1);
    Help::DebugLog("LoadScene started, scene : " + sceneName);
    // Set before the load starts because OnSceneLoaded ignores its arguments and reports this
    // name.
    currentScene = sceneName;
    isLoading = true;
    platform::SceneManager::LoadSceneAsync(sceneName);
    Help::DebugLog("3 LoadScene == " + sceneName);
}

void Home::OnSceneLoaded(platform::Scene*, platform::LoadSceneMode) {
    Help::DebugLog(currentScene + " load complete");
    if (FrameServices::clearAssetPackCache) FrameServices::clearAssetPackCache(true);
    if (FrameServices::clearTextureCache) FrameServices::clearTextureCache();
    // What the old scene alone held goes now; memory is freed with the last reference, no collector to run.
    platform::Resources::UnloadUnusedAssets();
    // Cleared before the listeners run, so they already see IsLoading() as false; it also releases
    // LoadFeatureSelectionScene from its wait.
    isLoading = false;
    onLoadComplete.Invoke();
    StartCoroutine(LoadScenePostProcess());
    HomeNative::_loadSceneComplete(currentScene);
}

platform::Task Home::LoadScenePostProcess() {
    Help::DebugLog("LoadScenePostProcess invoked, current scene : " + currentScene);
    OnPostLoadScene();
    co_await WaitForAllHandlerReady();
    HomeNative::_loadSceneAssetsComplete(currentScene);
}

// Example with frames of 0.5 s and a handler that never gets ready: after six frames elapsed is
// 3.0, which is not above the limit; the seventh makes 3.5 and ends the wait. The extra 0.2 s
// follows in either case. A timeout is logged, not raised, so the caller goes on and notifies the
// host.
platform::Task Home::WaitForAllHandlerReady() {
    Help::DebugLog("Waiting for all load scene handlers ready");
    double elapsed = 0;
    bool ready = PollHandlers();
    co_await platform::WaitFrame();
    for (;;) {
        elapsed += platform::Time::deltaTime();
        if (elapsed > WAIT_SCENE_TIMEOUT) {
            Log::Error("Wait scene handlers timeout, scene : " + currentScene);
            break;
        }
        if (ready) break;
        ready = PollHandlers();
        co_await platform::WaitFrame();
    }
    co_await platform::WaitSeconds(EXTRA_WAIT_TIME);
}

// Builds a new list, so a handler that registers or unregisters during a call does not invalidate
// the caller's loop. Liveness is known for components only; any other handler must unregister
// before it is destroyed.
std::vector<ISceneLoadEventHandler*> Home::LiveHandlers() {
    std::vector<ISceneLoadEventHandler*> out;
    for (auto& h : handlerLives_)
        if (!h.isComponent || h.component) out.push_back(h.handler);
    return out;
}

// Stops at the first handler that is not ready, so later ones are not asked in that round, and
// earlier ones are asked again in the next. With no handlers the answer is true at once.
bool Home::PollHandlers() {
    for (auto* h : LiveHandlers()) {
        if (std::find(failedPostLoad_.begin(), failedPostLoad_.end(), h) != failedPostLoad_.end()) continue;
        bool ready = true;
        // A handler that raises must not hold back the notice: log it and count it as ready.
        if (!platform::Engine::Guard("Scene load handler IsReady", [&] { ready = h->IsReady(); })) ready = true;
        if (!ready) return false;
    }
    return true;
}

void Home::RegisterLoadEvent(ISceneLoadEventHandler* handler) {
    if (!handler) return;
    if (std::find(sceneLoadEventHandlers.begin(), sceneLoadEventHandlers.end(), handler) != sceneLoadEventHandlers.end()) {
        Log::Warning("Handler already registered");
        return;
    }
    sceneLoadEventHandlers.push_back(handler);
    // The cast gives null for a handler that is no component. isComponent keeps that fact, because
    // an empty reference alone could equally mean a destroyed component.
    auto* comp = dynamic_cast<platform::Component*>(handler);
    handlerLives_.push_back({handler, platform::Ref<platform::Component>(comp), comp != nullptr});
}

void Home::UnregisterLoadEvent(ISceneLoadEventHandler* handler) {
    auto it = std::find(sceneLoadEventHandlers.begin(), sceneLoadEventHandlers.end(), handler);
    if (it == sceneLoadEventHandlers.end()) {
        Log::Warning("Handler not registered");
        return;
    }
    sceneLoadEventHandlers.erase(it);
    handlerLives_.erase(std::remove_if(handlerLives_.begin(), handlerLives_.end(),
                                       [&](auto& h) { return h.handler == handler; }),
                        handlerLives_.end());
    // A pointer left here would let a new handler at the same address count as ready without being
    // asked.
    failedPostLoad_.erase(std::remove(failedPostLoad_.begin(), failedPostLoad_.end(), handler), failedPostLoad_.end());
}

void Home::OnPreLoadScene() {
    for (auto* h : LiveHandlers()) h->OnPreLoadScene(currentScene);
}

// Failure marks last for one scene: the list is emptied first, so a handler that raised last time
// is polled again.
void Home::OnPostLoadScene() {
    // Each handler on its own: one that raises is logged, counts as ready, and the others still get the call.
    failedPostLoad_.clear();
    for (auto* h : LiveHandlers())
        if (!platform::Engine::Guard("Scene load handler OnPostLoadScene", [&] { h->OnPostLoadScene(currentScene); }))
            failedPostLoad_.push_back(h);
}

void Home::ClearCharacterDefaultAssetBundle() {
    if (FrameServices::destroyUser) FrameServices::destroyUser();
    platform::Settings::SetInt("characterIsChange", 1);
}

platform::Task Home::LoadSceneProcess() { co_await platform::WaitFrame(); }

void Home::SetLoadParam(const std::string& param) { loadParam = param; }

// Only the exact text "1" stores 1; "" and "true" both store 0.
void Home::shouldShowCloth(const std::string& flag) { platform::Settings::SetInt("RESET_CHAR", flag == "1" ? 1 : 0); }

void Home::Logout() {
    Help::DebugLog("Logout invoked.");
    onLogout.Invoke();
}

void Home::CancalRequest() {
    if (FrameServices::cancelDownloads) FrameServices::cancelDownloads();
}

void Home::OnClickSex(int sex, const char* name) {
    platform::Settings::SetInt("RESET_CHAR", 1);
    if (FrameServices::updateSex) FrameServices::updateSex(sex);
    Help::DebugLog(std::string(name) + " invoked.");
    platform::Settings::SetString("is_From_Sex", "1");
    StartCoroutine(LoadFeatureSelectionScene());
}

void Home::OnClickFemale() { OnClickSex(0, "OnClickFemale"); }
void Home::OnClickMale() { OnClickSex(1, "OnClickMale"); }

platform::Task Home::LoadFeatureSelectionScene() {
    co_await platform::WaitUntil([this] { return !isLoading; });
    // LoadScene stops all coroutines of this object, this one included, so no step may be added
    // after it.
    LoadScene(SCENE_CHAR_SETUP);
}

// The strings are lookup names with no compile-time link to their users, so a rename has to be
// matched wherever they are used. LoadScene is not listed here; SceneLoader offers it by name.
void Home::Register() {
    platform::TypeRegistry::Register<Home>("Home")
        .Field("permanent", &Home::permanent)
        .Field("currentScene", &Home::currentScene)
        .Field("loadParam", &Home::loadParam)
        .Field("onLogout", &Home::onLogout)
        .Field("onLoadComplete", &Home::onLoadComplete)
        .Field("onFocus", &Home::onFocus)
        .Field("isLoading", &Home::isLoading)
        .Field("lastTime", &Home::lastTime)
        .Field("curTime", &Home::curTime)
        .Method("SetLoadParam", &Home::SetLoadParam)
        .Method("shouldShowCloth", &Home::shouldShowCloth)
        .Method("Logout", &Home::Logout)
        .Method("CancalRequest", &Home::CancalRequest)
        .Method("OnClickFemale", &Home::OnClickFemale)
        .Method("OnClickMale", &Home::OnClickMale);
}

void SceneLoader::LoadScene(const std::string& sceneName) {
    Home* home = Home::instance();
    if (!home) {
        Log::Error("SceneLoader::LoadScene Home is missing!");
        return;
    }
    home->LoadScene(sceneName);
}

void SceneLoader::Register() { platform::TypeRegistry::Register<SceneLoader>("SceneLoader").Method("LoadScene", &SceneLoader::LoadScene); }

void HideSelf::OnEnable() { StartCoroutine(HideLater()); }

// Deactivates the whole object, not just this component, so something else has to enable it again.
platform::Task HideSelf::HideLater() {
    co_await platform::WaitSeconds(0.3);
    gameObject()->SetActive(false);
}

void HideSelf::Register() { platform::TypeRegistry::Register<HideSelf>("HideSelf"); }
