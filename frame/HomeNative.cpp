/*
 * Forwards C++ calls to C functions that are looked up by name in the host plug-in. Each host
 * function below expands HOST, which gives it a static Entry and hands its C signature to
 * Host::Call. Call gets the address from Bind, turns each argument into its C form through Pass,
 * makes the call and, for a text result, copies and releases the buffer in TakeText. The
 * remembered addresses are spread over those statics; the plug-in's generation and the shared
 * forgetEpoch decide whether one may still be used.
 */
#include "frame/HomeNative.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/NativePlugin.h"

namespace {

// One remembered entry point; stale once the plug-in's generation moves on.
struct Entry {
    void* address = nullptr;
    // Generation and epoch are the values at the time of binding; if either differs now, the
    // address is not used.
    unsigned generation = 0;
    unsigned epoch = 0;
};

// Raised by ForgetEntryPoints.
unsigned forgetEpoch = 0;

// Example: an entry stamped generation 2, epoch 0 is reused while both match. After
// ForgetEntryPoints the epoch is 1, so the next call resolves again and stamps 2 and 1.
template <typename Fn>
Fn Bind(Entry& entry, const char* name) {
    // Read before the lookup: should the generation move during Resolve, the entry carries the
    // older number and is looked up again next time.
    const unsigned generation = platform::NativePlugin::Generation();
    if (!entry.address || entry.generation != generation || entry.epoch != forgetEpoch) {
        // Dropped first, so that a failed lookup cannot leave an old address behind when it
        // throws.
        entry.address = nullptr;
        void* address = platform::NativePlugin::Resolve(name);
        if (!address) throw HostFunctionMissing(name);
        entry.address = address;
        entry.generation = generation;
        entry.epoch = forgetEpoch;
    }
    // Nothing checks Fn against the real export; calling through a signature that differs from the
    // host's C declaration is undefined behaviour.
    return reinterpret_cast<Fn>(entry.address);
}

// A fresh NUL-terminated copy of a text argument, freed when the call has returned.
class TextArgument {
public:
    explicit TextArgument(const std::string& text) : buffer_(static_cast<char*>(std::malloc(text.size() + 1))) {
        if (!buffer_) throw std::bad_alloc();
        // Bytes are copied by length, but a C reader stops at the first zero byte, so text with
        // one inside arrives shortened.
        std::memcpy(buffer_, text.data(), text.size());
        buffer_[text.size()] = '\0';
    }
    ~TextArgument() { std::free(buffer_); }
    // A copy would free the same buffer twice. Pass can still return one by value, since the
    // result is built in place.
    TextArgument(const TextArgument&) = delete;
    TextArgument& operator=(const TextArgument&) = delete;
    operator const char*() const { return buffer_; }

private:
    char* buffer_;
};

inline TextArgument Pass(const std::string& text) { return TextArgument(text); }
inline int Pass(int value) { return value; }
inline int Pass(bool flag) { return flag ? 1 : 0; }
inline int* Pass(int* out) { return out; }

// Copies a host text result, then hands its buffer back to the C allocator (also when the copy throws).
std::string TakeText(char* text) {
    if (!text) return {};
    // The destructor runs after the return value has been built, so the text is copied before its
    // buffer goes.
    struct Release {
        char* p;
        ~Release() { platform::NativePlugin::ReleaseText(p); }
    } release{text};
    return std::string(text);
}

template <typename Signature>
struct Host;

// Splits a signature into result and parameter types: R(int) gives char* and int. Args is deduced
// separately, because the C++ side passes std::string where the C side takes const char*.
template <typename Result, typename... CArgs>
struct Host<Result(CArgs...)> {
    template <typename... Args>
    static auto Call(Entry& entry, const char* name, const Args&... args) {
        // Bound before any argument is converted, so a missing export throws with no text copied.
        auto fn = Bind<Result (*)(CArgs...)>(entry, name);
        // Must be if constexpr: the text branch would not compile for void or int results, which
        // TakeText cannot take.
        if constexpr (std::is_same_v<Result, char*>) {
            // The argument buffers are temporaries that live until the end of this statement, so
            // they are valid for the whole call; a host that keeps a text must copy it.
            return TakeText(fn(Pass(args)...));
        } else {
            return fn(Pass(args)...);
        }
    }
};

}  // namespace

// Each function binds to the export of its own name (__func__ is the unqualified member name) and keeps
// its entry point in a static of its own.
#define HOST(signature, ...)                                   \
    static Entry entry;                                        \
    return Host<signature>::Call(entry, __func__ __VA_OPT__(, ) __VA_ARGS__)

using T = const char*;  // text argument
using R = char*;        // text result, malloc'd by the host

// Scenes and navigation
void HomeNative::_loadSceneComplete(const std::string& sceneName) { HOST(void(T), sceneName); }
// The member name is also the export name, so its spelling, odd or not, must match the plug-in.
void HomeNative::_loadSceneAssetsComplete(const std::string& name) { HOST(void(T), name); }
void HomeNative::_wantToBack() { HOST(void()); }
void HomeNative::_setUpComplete(const std::string& isChange) { HOST(void(T), isChange); }
void HomeNative::_unityCallNativeAddPage() { HOST(void()); }
void HomeNative::_unityCallbacFeatureIsChanged(const std::string& isChange, const std::string& strCharatorJosn) { HOST(void(T, T), isChange, strCharatorJosn); }
// Without arguments __VA_OPT__ drops the comma, leaving Call(entry, __func__).
std::string HomeNative::_getCurrentInitSenceName() { HOST(R()); }
void HomeNative::_setCurrentInitSenceName(const std::string& strName) { HOST(void(T), strName); }
void HomeNative::_toast(const std::string& message) { HOST(void(T), message); }
void HomeNative::_unityDialogCallback(const std::string& type) { HOST(void(T), type); }
void HomeNative::_unityShowReviewPage() { HOST(void()); }

// Folders, settings and device
std::string HomeNative::_getCurrentFeatureSaveBundleFolder() { HOST(R()); }
std::string HomeNative::_getCurrentUserInfoFolder() { HOST(R()); }
std::string HomeNative::_getRootUrl() { HOST(R()); }
std::string HomeNative::_getAppCurrentVersion() { HOST(R()); }
std::string HomeNative::_getDid() { HOST(R()); }
int HomeNative::_getNetworkStatus() { HOST(int()); }
std::string HomeNative::_getThemeStatus() { HOST(R()); }
std::string HomeNative::_getAnimationPlayStatus() { HOST(R()); }
std::string HomeNative::_getWaterMaskStatus() { HOST(R()); }
std::string HomeNative::_getUserCount() { HOST(R()); }
int HomeNative::_getMaxCountOfAvatars() { HOST(int()); }
std::string HomeNative::_getAvatarJsonPathWithIndex(int iIndex) { HOST(R(int), iIndex); }
std::string HomeNative::_unityGetProfileCharacterOffset() { HOST(R()); }
std::string HomeNative::_getHomeActionPath() { HOST(R()); }
void HomeNative::_unityCharacterAnimationStatusCallback(const std::string& status) { HOST(void(T), status); }

// Avatar parts and downloads
void HomeNative::_unityDownloadProcess(const std::string& process) { HOST(void(T), process); }
void HomeNative::_unityDownloadDataStatus(const std::string& status) { HOST(void(T), status); }
void HomeNative::_unityFeatureInvariant() { HOST(void()); }
void HomeNative::_unityFeatureItemTapEvent(const std::string& tapJson) { HOST(void(T), tapJson); }
void HomeNative::_unityFeatureChangeEvent(const std::string& resChangeJson) { HOST(void(T), resChangeJson); }

// GIF, MP4, photos and recordings
std::string HomeNative::_getCurrentGifBundlePath() { HOST(R()); }
std::string HomeNative::_getCurrentRenderGifSaveFolder() { HOST(R()); }
std::string HomeNative::_getCurrentGifFrameRate() { HOST(R()); }
std::string HomeNative::_getCurrentGifFrameWidth() { HOST(R()); }
std::string HomeNative::_getCurrentGifFrameHeight() { HOST(R()); }
void HomeNative::_margeGifFromNativeReceived(const std::string& path) { HOST(void(T), path); }
void HomeNative::_margeDoubleGifFromNativeReceived(const std::string& path) { HOST(void(T), path); }
void HomeNative::_margeGifFromNativeError(const std::string& strError) { HOST(void(T), strError); }
void HomeNative::_unityReloadData(const std::string& folderPath) { HOST(void(T), folderPath); }
void HomeNative::_unityGifCount(const std::string& gifCount) { HOST(void(T), gifCount); }
void HomeNative::_unityGifMainfest(const std::string& mainfestJson) { HOST(void(T), mainfestJson); }
void HomeNative::_unityAvatatPath(const std::string& avatatPath) { HOST(void(T), avatatPath); }
void HomeNative::_unityTakePhotePath(const std::string& photePath) { HOST(void(T), photePath); }
void HomeNative::_unityMyHomePhotoSaveDone(const std::string& savePath) { HOST(void(T), savePath); }
void HomeNative::_unityMyCharacterPhotoSaveDone(const std::string& savePath) { HOST(void(T), savePath); }
// This flag crosses as text; _unityCameraFrontNow and _unityLoadNewPhotoDone send theirs as an
// int.
void HomeNative::_switchFlashLights(const std::string& isLightOn) { HOST(void(T), isLightOn); }
void HomeNative::_unityVrFilmRecordDoneCallback(const std::string& vrFilmSavePath) { HOST(void(T), vrFilmSavePath); }
std::string HomeNative::_getFilmPath() { HOST(R()); }
void HomeNative::_unityFilmAllCharaterLoadDoneCallback() { HOST(void()); }
std::string HomeNative::_getCurrentRecordVideoPath() { HOST(R()); }
void HomeNative::_setCurrentRecordVideoPath(const std::string& strVideoPath) { HOST(void(T), strVideoPath); }
void HomeNative::_unityShareToMusiclly(const std::string& strVideoPath) { HOST(void(T), strVideoPath); }
void HomeNative::_unityShareToInstagram(const std::string& strVideoPath) { HOST(void(T), strVideoPath); }
void HomeNative::_unityShareToSnapchat(const std::string& strVideoPath) { HOST(void(T), strVideoPath); }
void HomeNative::_unityShareToFacebook(const std::string& strVideoPath) { HOST(void(T), strVideoPath); }
void HomeNative::_unityShareToTwitter(const std::string& strVideoPath) { HOST(void(T), strVideoPath); }
void HomeNative::_unityShareToMore(const std::string& strVideoPath) { HOST(void(T), strVideoPath); }
void HomeNative::_unitySaveToAlbum(const std::string& strVideoPath) { HOST(void(T), strVideoPath); }
// Nothing is stored here before the call, so the caller should set a starting value in case the
// host writes none.
void HomeNative::_detectFacebookInstall(int* _iInstall) { HOST(void(int*), _iInstall); }
void HomeNative::_detectMusicllyInstall(int* _iInstall) { HOST(void(int*), _iInstall); }
void HomeNative::_detectInstagramInstall(int* _iInstall) { HOST(void(int*), _iInstall); }
void HomeNative::_detectSnapchatInstall(int* _iInstall) { HOST(void(int*), _iInstall); }
void HomeNative::_reloadData() { HOST(void()); }

// Photo booth and new photo
std::string HomeNative::_getPhotoBoothOtherJson() { HOST(R()); }
void HomeNative::_unitySenderPhotoBothJsonConfig(const std::string& ConfigJsonPath) { HOST(void(T), ConfigJsonPath); }
// Each text gets its own buffer. The order must follow the export's parameters, as swapping two
// texts would still compile.
void HomeNative::_unityRenderResult(const std::string& imageSavePath, const std::string& renderType) { HOST(void(T, T), imageSavePath, renderType); }
void HomeNative::_unityCanNotAddSticker() { HOST(void()); }
void HomeNative::_unityStopPhotoBoothRenderSucces() { HOST(void()); }
void HomeNative::_unityNewPhotoSaveDone(const std::string& savePath) { HOST(void(T), savePath); }
// The signature says int, not bool, since Pass turns the flag into 1 or 0.
void HomeNative::_unityLoadNewPhotoDone(bool isDone) { HOST(void(int), isDone); }

// AR
void HomeNative::_unityScenarioName(const std::string& scenarioName) { HOST(void(T), scenarioName); }
std::string HomeNative::_getCurrentDoubleLensBundlePath() { HOST(R()); }
void HomeNative::_hideRecordBtn() { HOST(void()); }
void HomeNative::_showRecordBtn() { HOST(void()); }
void HomeNative::_unityCameraFrontNow(bool bFront) { HOST(void(int), bFront); }
std::string HomeNative::_unityARInitWithFrontCamera() { HOST(R()); }
void HomeNative::_unityActionDetectMoreFaceNow() { HOST(void()); }

// Reaches every function's static Entry without a list of them: each notices the new epoch at its
// next call.
void HomeNative::ForgetEntryPoints() { ++forgetEpoch; }
