#pragma once
// Avatar pictures: one image per task into <app data>/Avatar/, each saved path told to the host with
// `_unityAvatatPath`. An image that was not made or not written is logged and the host hears nothing of it;
// any failure ends the pass, and images already written stay.
//
// The avatar itself (rebuilding the user's avatar from the saved profile, playing a scenario on it, loading
// scenario assets) belongs to the avatar subsystem, reached through `AvatarSeam`; with a piece of the seam
// missing the pass logs it and ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/Singletons.h"
#include "media/Scenario.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::GIF {

class ImageTaker : public Utils::MonoSingleton<ImageTaker> {
public:
    static inline const std::string ASSET_TYPE = "image";

    struct ImageTask {
        int textureWidth = 0;
        int textureHeight = 0;
        std::string saveFileName;     // inside saveFolder, extension included
        std::string assetBundleName;  // scenario asset name (the asset-manager pass)
    };

    // What the pass needs of the user's avatar.
    struct AvatarSeam {
        std::function<bool()> userIsMale;  // empty: the current profile's sex
        // Destroys the user's avatar and creates it anew from the saved profile; its scene object.
        std::function<platform::GameObject*()> recreateUserAvatar;
        // The user's avatar scene object, or null.
        std::function<platform::GameObject*()> userAvatar;
        // Plays the scenario live on the avatar.
        std::function<void(platform::GameObject& avatar, Resources::Scenario& scenario)> playLive;
        // Loads a scenario template through the resource facade: null with `why` on failure.
        std::function<std::shared_ptr<platform::GameObject>(const std::string& path, std::string& why)> loadScenario;
    };
    static AvatarSeam& avatarSeam();

    int lastModifiedStamp = 0;
    std::string saveFolder;
    std::vector<ImageTask> tasks;
    std::vector<std::shared_ptr<platform::GameObject>> femaleTemplates;
    std::vector<std::shared_ptr<platform::GameObject>> maleTemplates;
    std::vector<std::shared_ptr<platform::GameObject>> chosenTemplates;

    void Start() override;
    void StartTakingAvatar();
    void NativeStartTakingAvatar() {}
    void StartTakingPhoto();

    static void Register();

private:
    platform::Task TakeAvatars();
    platform::Task TakePhotos();
    // Encodes the recorder's frame and writes it; true only when the file is in place.
    bool SaveImage(class CameraRecorder& recorder, const std::string& path);
};

}  // namespace Tavimo::GIF

namespace platform {
template <>
struct FieldCodec<Tavimo::GIF::ImageTaker::ImageTask> {
    using T = Tavimo::GIF::ImageTaker::ImageTask;
    static void Read(T& v, const Json& j, LoadContext& ctx);
    static Json Write(const T& v);
    static void Copy(const T& src, T& dst, const CloneContext&) { dst = src; }
};
}  // namespace platform
