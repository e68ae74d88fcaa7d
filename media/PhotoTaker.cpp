/*
 * Captures the rendered screen as a PNG and reports the file's path to the host. TakeScreenshot
 * only starts a coroutine, which waits for the end of the frame, saves through SavePhoto, waits
 * again and then notifies. The static encode and save steps use no component state, so other code
 * can call them without an instance.
 */
#include "media/PhotoTaker.h"

#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/render/PngEncoder.h"
#include "platform/render/RenderTexture.h"

namespace Tavimo::UI::AR {

using platform::Log;

void PhotoTaker::Start() { filePathName = platform::App::persistentDataPath() + "/" + FILE_NAME; }

std::vector<uint8_t> PhotoTaker::EncodeScreenPng() {
    platform::RenderTexture& screen = platform::RenderTexture::screen();
    std::vector<uint8_t> rgba;
    // Pixels are four bytes each, so alpha sits at 3, 7, 11 and so on; it is forced to 255 below.
    if (!screen.ReadPixelsBottomUp(rgba)) return {};
    // The photo is the screen's colour only.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return platform::EncodeRgbaPng(rgba, screen.width(), screen.height(), true);
}

bool PhotoTaker::SavePhoto(const std::string& path, const char* who) {
    // Only absolute paths pass, so the result never depends on the working directory.
    if (path.empty() || path.front() != '/') {
        Log::Error(std::string(who) + ": photo path refused: '" + path + "'");
        return false;
    }
    const std::vector<uint8_t> png = EncodeScreenPng();
    if (png.empty()) {
        Log::Error(std::string(who) + ": the screen holds no picture; no photo taken");
        return false;
    }
    return Utils::FileUtility::WriteBytes(path, png);
}

void PhotoTaker::TakeScreenshot(const std::string& path) {
    Help::DebugLog("TakeScreenshot invoked, path : " + path);
    StartCoroutine(ScreenshotTask(path));
}

// Takes the path by value because the coroutine outlives the caller's string across its waits.
platform::Task PhotoTaker::ScreenshotTask(std::string path) {
    co_await platform::WaitEndOfFrame();
    if (!path.empty()) {
        Log::Error("Path is not empty, should not be here, path : " + path);
        co_return;
    }
    Help::DebugLog("Start to take screenshot...");
    // Covers a request that arrives before Start has set the path.
    if (filePathName.empty()) filePathName = platform::App::persistentDataPath() + "/" + FILE_NAME;
    if (!SavePhoto(filePathName, "PhotoTaker")) co_return;
    Help::DebugLog("Screenshot has been taken, path : " + filePathName);
    co_await platform::WaitSeconds(TAKE_PHOTO_DELAY);
    HomeNative::_unityTakePhotePath(filePathName);
}

void PhotoTaker::Register() {
    platform::TypeRegistry::Register<PhotoTaker>("PhotoTaker").Method("TakeScreenshot", &PhotoTaker::TakeScreenshot);
}

}  // namespace Tavimo::UI::AR
