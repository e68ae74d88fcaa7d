/*
 * Photographs the user's avatar inside scenario templates, one PNG per task, and tells the host
 * the path of each written file. Two coroutines share the task list, the save folder, the services
 * in avatarSeam and SaveImage: TakeAvatars rebuilds the avatar for each task and poses it in
 * templates held by this component, while TakePhotos borrows the existing avatar and loads each
 * scenario by id. Both start the animation, wait, then capture, and both stop the whole run at the
 * first failure, keeping the images already saved. Start sets the save folder, so it has to run
 * before either.
 */
#include "media/ImageTaker.h"

#include "avatar/CharacterProfile.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "media/CameraRecorder.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::GIF {

using platform::GameObject;
using platform::Log;

namespace {
// Both coroutines apply the full test, so TakeAvatars also refuses a task with height 0 or no
// bundle name, although it uses neither value.
bool ValidTask(const ImageTaker::ImageTask& t) {
    return t.textureWidth > 0 && t.textureHeight > 0 && !t.saveFileName.empty() && !t.assetBundleName.empty();
}
// A function installed in the seam wins; the stored profile is consulted only when none is set.
bool UserIsMale() {
    auto& seam = ImageTaker::avatarSeam();
    if (seam.userIsMale) return seam.userIsMale();
    return Resources::CharacterProfile::instance().sex == Resources::Sex::male;
}
}  // namespace

// One instance is shared by all image takers and created on first use. Its functions are empty
// until someone assigns them through this reference, which is why the coroutines test them before
// starting.
ImageTaker::AvatarSeam& ImageTaker::avatarSeam() {
    static AvatarSeam seam;
    return seam;
}

void ImageTaker::Start() {
    if (tasks.empty()) Log::Error("Task is empty!");
    // The closing slash is needed because file names are appended directly: "a.png" becomes
    // ".../Avatar/a.png".
    saveFolder = platform::App::persistentDataPath() + "/Avatar/";
}

void ImageTaker::StartTakingAvatar() { StartCoroutine(TakeAvatars()); }

void ImageTaker::StartTakingPhoto() { StartCoroutine(TakePhotos()); }

// An empty buffer counts as a failed capture and is caught before writing, so no empty file is
// produced. Either failure is logged with its path, and the false result makes the calling
// coroutine end its run.
bool ImageTaker::SaveImage(CameraRecorder& recorder, const std::string& path) {
    const std::vector<uint8_t> png = recorder.GetEncodedPNG(true);
    if (png.empty()) {
        Log::Error("ImageTaker: no image for " + path);
        return false;
    }
    if (!Utils::FileUtility::WriteBytes(path, png)) {
        Log::Error("ImageTaker: the image could not be written: " + path);
        return false;
    }
    return true;
}

// Task i uses template i of the list for the user's sex. With three tasks and two templates, the
// first two images are saved and the third task ends the run with an error.
platform::Task ImageTaker::TakeAvatars() {
    Help::DebugLog("Start to take photos");
    chosenTemplates = UserIsMale() ? maleTemplates : femaleTemplates;
    if (chosenTemplates.empty()) co_return;
    auto& seam = avatarSeam();
    if (!seam.recreateUserAvatar || !seam.playLive) {
        Log::Error("ImageTaker: no avatar service");
        co_return;
    }
    for (size_t i = 0; i < tasks.size(); ++i) {
        // The task is copied because the coroutine suspends below, and a reference into the vector
        // would dangle if the list changed in the meantime.
        const ImageTask task = tasks[i];
        if (!ValidTask(task)) {
            Log::Error("Param has not been set");
            co_return;
        }
        platform::Settings::SetInt("characterIsChange", 1);
        platform::Ref<GameObject> avatar = seam.recreateUserAvatar();
        co_await platform::WaitSeconds(0.3);
        if (i >= chosenTemplates.size() || !chosenTemplates[i]) {
            Log::Error("ImageTaker: no scenario template for task " + std::to_string(i));
            co_return;
        }
        // Nothing else here owns this copy, so the exits below destroy it before returning.
        platform::Ref<GameObject> copy = platform::Instantiate(chosenTemplates[i].get());
        auto* scenario = copy ? copy->GetComponent<Resources::GifScenario>() : nullptr;
        if (!scenario) {
            Log::Error("GIF scenario is missing! asset ID : ");
            if (copy) platform::Destroy(copy.get());
            co_return;
        }
        auto* recorder = scenario->recordCamera ? scenario->recordCamera->gameObject()->GetComponent<CameraRecorder>() : nullptr;
        if (!recorder) {
            Log::Error("Camera recorder is missing!");
            platform::Destroy(copy.get());
            co_return;
        }
        // Testing after the wait covers both an avatar that was not created and one destroyed
        // while the coroutine was suspended.
        if (!avatar) {
            Log::Error("ImageTaker: the user's avatar is missing");
            platform::Destroy(copy.get());
            co_return;
        }
        // True keeps the avatar's world placement under the new parent, whereas TakePhotos keeps
        // the local one.
        avatar->transform().SetParent(&copy->transform(), true);
        // Avatar images are square: the width sets both sides.
        recorder->Init(task.textureWidth, task.textureWidth);
        seam.playLive(*avatar, *scenario);
        // The wait gives the animation time to pose the avatar before the capture.
        co_await platform::WaitSeconds(0.1);
        if (!copy) co_return;
        // The copy may have changed or gone during the wait, so the recorder is looked up again
        // rather than trusting the raw pointer from before it.
        recorder = copy->GetComponentInChildren<CameraRecorder>(true);
        const std::string path = saveFolder + task.saveFileName;
        const bool saved = recorder && SaveImage(*recorder, path);
        // The avatar is detached first, since destroying the copy would take its children along.
        // An avatar that was moved to another parent during the wait is left where it is.
        if (avatar && avatar->transform().IsChildOf(&copy->transform())) avatar->transform().SetParent(nullptr, true);
        platform::Destroy(copy.get());
        // The result is tested only after the cleanup, so a failed save leaves no template copy
        // behind. The host hears of a path only once its file is written.
        if (!saved) co_return;
        Help::DebugLog("Take photo success! path : " + path);
        HomeNative::_unityAvatatPath(path);
    }
}

platform::Task ImageTaker::TakePhotos() {
    Help::DebugLog("Start to take photos");
    if (tasks.empty()) co_return;
    auto& seam = avatarSeam();
    if (!seam.loadScenario || !seam.userAvatar || !seam.playLive) {
        Log::Error("ImageTaker: no avatar service");
        co_return;
    }
    // The sex is read once for the whole run. For a male user and bundle name "park" the id is
    // "assets/male/image/park".
    const std::string folder = std::string("assets/") + (UserIsMale() ? "male" : "female") + "/image/";
    // Declared outside the loop so that each task can remove the copy made by the one before it.
    platform::Ref<GameObject> copy;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const ImageTask task = tasks[i];
        if (!ValidTask(task)) {
            Log::Error("Param has not been set");
            co_return;
        }
        if (copy) platform::Destroy(copy.get());
        const std::string id = folder + task.assetBundleName;
        std::string why;
        auto loaded = seam.loadScenario(id, why);
        if (!loaded) {
            Log::Error("Load asset failed, asset ID : " + id);
            co_return;
        }
        copy = platform::Instantiate(loaded.get());
        if (!copy) {
            Log::Error("Load scenario failed, asset ID : " + id);
            co_return;
        }
        auto* scenario = copy->GetComponent<Resources::GifScenario>();
        if (!scenario) {
            Log::Error("GIF scenario is missing! asset ID : " + id);
            co_return;
        }
        auto* recorder = scenario->recordCamera ? scenario->recordCamera->gameObject()->GetComponent<CameraRecorder>() : nullptr;
        if (!recorder) {
            Log::Error("Camera recorder is missing!");
            co_return;
        }
        // Photos use both sides of the task's size and may be oblong, unlike the square avatar
        // images.
        recorder->Init(task.textureWidth, task.textureHeight);
        platform::Ref<GameObject> avatar = seam.userAvatar();
        // The parent of the first animation entry is the mount point; further entries are not
        // looked at.
        if (!avatar || scenario->animations.empty() || !scenario->animations[0].parent) {
            Log::Error("ImageTaker: no avatar or mount point for " + id);
            co_return;
        }
        // Keeping the local placement makes the avatar stand relative to the mount point, wherever
        // the scenario puts it.
        avatar->transform().SetParent(scenario->animations[0].parent.get(), false);
        seam.playLive(*avatar, *scenario);
        co_await platform::WaitFrame();
        if (!copy) co_return;
        recorder = copy->GetComponentInChildren<CameraRecorder>(true);
        const std::string path = saveFolder + task.saveFileName;
        const bool saved = recorder && SaveImage(*recorder, path);
        // Detaching comes before the save test so that the avatar leaves the scenario on failure
        // too, and the next task can destroy this copy without it.
        if (avatar) avatar->transform().SetParent(nullptr, false);
        if (!saved) co_return;
        Help::DebugLog("Take photo success! path : " + path);
        HomeNative::_unityAvatatPath(path);
    }
}

void ImageTaker::Register() {
    // The strings are the names the registry knows, so renaming one also affects whatever refers
    // to it by name. The save folder is not listed because Start computes it.
    platform::TypeRegistry::Register<ImageTaker>("ImageTaker")
        .Field("permanent", &ImageTaker::permanent)
        .Field("lastModifiedStamp", &ImageTaker::lastModifiedStamp)
        .Field("tasks", &ImageTaker::tasks)
        .Field("femaleTemplates", &ImageTaker::femaleTemplates)
        .Field("maleTemplates", &ImageTaker::maleTemplates)
        .Method("StartTakingAvatar", &ImageTaker::StartTakingAvatar)
        .Method("NativeStartTakingAvatar", &ImageTaker::NativeStartTakingAvatar)
        .Method("StartTakingPhoto", &ImageTaker::StartTakingPhoto);
}

}  // namespace Tavimo::GIF

namespace platform {

using ImageTask = Tavimo::GIF::ImageTaker::ImageTask;

// The value is reset first, so a missing key leaves that member at its default, and input that is
// not an object yields a default task.
void FieldCodec<ImageTask>::Read(ImageTask& v, const Json& j, LoadContext& ctx) {
    v = ImageTask{};
    if (!j.is_object()) return;
    auto read = [&](auto& member, const char* key) {
        auto it = j.find(key);
        // The codec is chosen from the member's own type, which lets one lambda read both the
        // numbers and the strings.
        if (it != j.end()) FieldCodec<std::decay_t<decltype(member)>>::Read(member, *it, ctx);
    };
    read(v.textureWidth, "textureWidth");
    read(v.textureHeight, "textureHeight");
    read(v.saveFileName, "saveFileName");
    read(v.assetBundleName, "assetBundleName");
}

// These keys have to match the ones in Read, or a written value would be ignored when loaded
// again.
Json FieldCodec<ImageTask>::Write(const ImageTask& v) {
    return Json{{"textureWidth", v.textureWidth},
                {"textureHeight", v.textureHeight},
                {"saveFileName", v.saveFileName},
                {"assetBundleName", v.assetBundleName}};
}

}  // namespace platform
