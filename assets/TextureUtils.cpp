/*
 * Builds textures from image bytes, choosing the format by the running platform. The path overload
 * reads the file and passes its bytes to the other overload, which does the decoding.
 */
#include "assets/TextureUtils.h"

#include "frame/FileUtility.h"
#include "platform/App.h"

namespace QFrame {

using platform::TextureFormat;

TextureFormat TextureUtils::PlatformFormat() {
    // compressedFormatSupported counts for Android and iPhone alone; the two editor cases return
    // their compressed format even when it is false.
    switch (platform::App::platform()) {
        case platform::RuntimePlatform::Android:
            return compressedFormatSupported ? TextureFormat::ETC2_RGBA8 : TextureFormat::RGBA32;
        case platform::RuntimePlatform::IPhonePlayer:
            return compressedFormatSupported ? TextureFormat::PVRTC_RGBA4 : TextureFormat::RGBA32;
        case platform::RuntimePlatform::OSXEditor: return TextureFormat::PVRTC_RGBA4;
        case platform::RuntimePlatform::WindowsEditor: return TextureFormat::ETC2_RGBA8;
        default: return TextureFormat::RGBA32;  // no texture would be made here otherwise
    }
}

std::shared_ptr<platform::Texture2D> TextureUtils::CreateTexture(int width, int height, const std::string& path) {
    if (path.empty()) return nullptr;
    return CreateTexture(width, height, Utils::FileUtility::ReadBytes(path));
}

std::shared_ptr<platform::Texture2D> TextureUtils::CreateTexture(int width, int height,
                                                                 const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    auto tex = std::make_shared<platform::Texture2D>(width, height, PlatformFormat());
    // When decoding fails the new texture is released on return, so callers get a decoded texture
    // or null.
    if (!tex->LoadImage(bytes)) return nullptr;
    return tex;
}

}  // namespace QFrame
