#pragma once
// Home: the one scene manager. It lives on a permanent object of the first scene, switches scenes by name,
// cleans the asset caches after every load, runs the scene-load protocol with the registered handlers and
// tells the host twice per loaded scene (_loadSceneComplete, then _loadSceneAssetsComplete once the
// handlers are ready or the wait timed out). It also receives a handful of host messages.
#include <functional>
#include <string>
#include <vector>

#include "frame/ISceneLoadEventHandler.h"
#include "frame/Singletons.h"
#include "platform/Event.h"
#include "platform/SceneManager.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Selectable.h"

class Home : public Utils::MonoSingleton<Home> {
public:
    static constexpr const char* SCENE_HOME = "Home";
    static constexpr const char* SCENE_AR_SINGLE = "AR Kundan Single";
    static constexpr const char* SCENE_AR_SINGLE_ARKIT = "AR ARKit Single";
    static constexpr const char* SCENE_AR_MULTI = "AR Kudan Double";
    static constexpr const char* SCENE_AR_MULTI_ARKIT = "AR ARKit Double";
    static constexpr const char* SCENE_SEX_SEL = "Sex Selection";
    static constexpr const char* SCENE_CHAR_SETUP = "Character Setup";
    static constexpr const char* SCENE_TEST_AR_SINGLE = "Test AR Single";
    static constexpr const char* SCENE_TEST_AR_MULTI = "Test AR Multiple";
    static constexpr const char* SCENE_AR_WIKITUBE = "Ar wikitube single";
    static constexpr const char* SCENE_PROFILE = "Profile";
    static constexpr const char* SCENE_MY_HOME = "My Home";
    static constexpr double WAIT_SCENE_TIMEOUT = 3.0;
    static constexpr double EXTRA_WAIT_TIME = 0.2;
    // Every scene name of the system, in the order above.
    static const std::vector<std::string>& SceneNames();

    // Fields, in declaration order.
    std::string currentScene = SCENE_HOME;
    std::string loadParam;
    platform::PersistentEvent onLogout;
    platform::PersistentEvent onLoadComplete;
    // An event with one flag: scene data binds its persistent calls; code subscribes as to any event.
    struct FocusEvent : platform::ui::ValueEvent<bool> {
        using Token = platform::Event<bool>::Token;
        Token Subscribe(std::function<void(bool)> fn) { return AddListener(std::move(fn)); }
        bool Unsubscribe(Token token) { return RemoveListener(token); }
        int Count() const { return runtime.Count(); }
    };
    FocusEvent onFocus;  // focus event other components subscribe to; Home never raises it
    bool isLoading = false;
    std::vector<ISceneLoadEventHandler*> sceneLoadEventHandlers;
    double lastTime = 0;
    double curTime = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LoadScene(const std::string& sceneName);
    void RegisterLoadEvent(ISceneLoadEventHandler* handler);
    void UnregisterLoadEvent(ISceneLoadEventHandler* handler);
    void OnPreLoadScene();
    void OnPostLoadScene();
    void ClearCharacterDefaultAssetBundle();
    platform::Task LoadSceneProcess();

    const std::string& GetLoadParam() const { return loadParam; }
    void SetLoadParamValue(const std::string& v) { loadParam = v; }
    const std::string& GetOtherCharDescJSON() const { return otherCharDescJSON; }
    void SetOtherCharDescJSON(const std::string& v) { otherCharDescJSON = v; }
    bool IsLoading() const { return isLoading; }

    // Host messages.
    void SetLoadParam(const std::string& param);
    void shouldShowCloth(const std::string& flag);
    void Logout();
    void CancalRequest();
    void OnClickFemale();
    void OnClickMale();

    static void Register();

private:
    void OnSceneLoaded(platform::Scene* scene, platform::LoadSceneMode mode);
    void OnClickSex(int sex, const char* name);
    platform::Task LoadScenePostProcess();
    platform::Task WaitForAllHandlerReady();
    platform::Task LoadFeatureSelectionScene();
    // One readiness poll; a handler that raises, here or in its post-load call, is logged and counts as ready.
    bool PollHandlers();
    // The handlers still alive (a handler component destroyed since it registered is skipped).
    std::vector<ISceneLoadEventHandler*> LiveHandlers();

    std::string otherCharDescJSON;
    int sceneLoadedToken_ = 0;
    bool subscribed_ = false;
    struct HandlerLife {
        ISceneLoadEventHandler* handler;
        platform::Ref<platform::Component> component;  // set when the handler is a component
        bool isComponent;
    };
    std::vector<HandlerLife> handlerLives_;
    // Handlers whose post-load call raised for the scene being polled: counted as ready without asking.
    std::vector<ISceneLoadEventHandler*> failedPostLoad_;
};

namespace platform {
template <>
struct FieldCodec<Home::FocusEvent> : FieldCodec<ui::ValueEvent<bool>> {};
}  // namespace platform

// The host's way to ask for a scene: a message to the object that carries this component.
class SceneLoader : public platform::Component {
public:
    void LoadScene(const std::string& sceneName);
    static void Register();
};

// Hides its own scene object 0.3 s after each time it is enabled.
class HideSelf : public platform::Component {
public:
    void OnEnable() override;
    static void Register();

private:
    platform::Task HideLater();
};
