#pragma once
// Full-screen PNG screenshots on the host's request.
//
// `PhotoTaker.TakeScreenshot("")` writes <app data folder>/screenshot.png (replacing the previous one) at the
// end of the frame and, 0.1 s later, tells the host its path (`_unityTakePhotePath`). A non-empty argument is
// an error: nothing is taken or reported. A screen that could not be read or a file that could not be
// written is logged and reported to nobody: the host never gets the path of a photo that was not made.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"

namespace Tavimo::UI::AR {

class PhotoTaker : public platform::Component {
public:
    static constexpr float TAKE_PHOTO_DELAY = 0.1f;
    static inline const std::string FILE_NAME = "screenshot.png";

    std::string filePathName;

    void Start() override;
    void TakeScreenshot(const std::string& path);

    // The whole screen as an opaque PNG (screen width x height, 8-bit colour); empty when the screen holds no
    // rendered picture.
    static std::vector<uint8_t> EncodeScreenPng();
    // Writes a photo to `path`: false (logged) for an empty or relative path, no picture, or a failed write.
    static bool SavePhoto(const std::string& path, const char* who);

    static void Register();

private:
    platform::Task ScreenshotTask(std::string path);
};

}  // namespace Tavimo::UI::AR
