#pragma once
// Device and app facts the engine offers: folders, the running platform, screen size, reachability, device id.
// The desktop host (or a test) sets them before booting; nothing here is read from the real device.
#include <string>

namespace platform {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsEditor, OSXEditor };

// The engine's network reachability values.
enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class App {
public:
    // The app's private writable folder (settings live here).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);
    // The package's read-only data folder.
    static const std::string& streamingAssetsPath();
    static void SetStreamingAssetsPath(const std::string& path);
    // The install data folder: built-in resources and scene data.
    static const std::string& installDataPath();
    static void SetInstallDataPath(const std::string& path);

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform p);

    static int screenWidth();
    static int screenHeight();
    static void SetScreenSize(int width, int height);

    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability r);

    // The app's package identifier ("com.tavimo.app").
    static const std::string& identifier();
    static void SetIdentifier(const std::string& id);

    static const std::string& deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& id);

    // Back to the defaults (tests).
    static void ResetFacts();
};

}  // namespace platform
