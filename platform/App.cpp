/*
 * Keeps the device and app facts in one process-wide record that the getters read and the setters
 * overwrite. Setters store what they are given without checking it, and a change is seen by the
 * next getter call; nobody is notified, so values that callers worked out earlier stay as they
 * were.
 */
#include "platform/App.h"

namespace platform {
namespace {
struct Facts {
    std::string persistent = "/tmp/tavimo/data";
    std::string streaming = "/tmp/tavimo/streaming";
    std::string install = "/tmp/tavimo/install";
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    int width = 1080, height = 1920;
    NetworkReachability reach = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string deviceId = "tavimo-desktop-0001";
    std::string identifier = "com.tavimo.app";
};
// Built on first use, so the facts can be read even from the initializers of other static objects.
Facts& F() {
    static Facts f;
    return f;
}
}  // namespace

// The string getters return references into the record: a kept reference shows later changes, so
// copy the string to hold on to a value.
const std::string& App::persistentDataPath() { return F().persistent; }
void App::SetPersistentDataPath(const std::string& p) { F().persistent = p; }
const std::string& App::streamingAssetsPath() { return F().streaming; }
void App::SetStreamingAssetsPath(const std::string& p) { F().streaming = p; }
const std::string& App::installDataPath() { return F().install; }
void App::SetInstallDataPath(const std::string& p) { F().install = p; }
RuntimePlatform App::platform() { return F().platform; }
void App::SetPlatform(RuntimePlatform p) { F().platform = p; }
int App::screenWidth() { return F().width; }
int App::screenHeight() { return F().height; }
void App::SetScreenSize(int w, int h) { F().width = w; F().height = h; }
NetworkReachability App::internetReachability() { return F().reach; }
void App::SetInternetReachability(NetworkReachability r) { F().reach = r; }
const std::string& App::identifier() { return F().identifier; }
void App::SetIdentifier(const std::string& id) { F().identifier = id; }
const std::string& App::deviceUniqueIdentifier() { return F().deviceId; }
void App::SetDeviceUniqueIdentifier(const std::string& id) { F().deviceId = id; }
// Assigns over the same record, so references handed out stay valid but now read the defaults.
void App::ResetFacts() { F() = Facts{}; }

}  // namespace platform
