// Scene helpers: the avatar removal task, textures from files and bytes, material lookup.
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "frame/FrameServices.h"
#include "frame/Help.h"
#include "platform/Object.h"
#include "platform/Settings.h"
#include "platform/assets/Material.h"
#include "platform/assets/Renderers.h"
#include "platform/assets/Texture.h"

// Runs in two steps: the avatar, if there is one, is hidden and destroyed first, and the change
// flag is written about 0.1 s later even when no avatar was found. Both services are optional
// hooks, so each is tested before it is called.
platform::Task Help::ClearSelfCharater2() {
    // Hidden at once: the destruction itself only takes effect at the end of the frame.
    if (platform::GameObject* avatar = FrameServices::userAvatar ? FrameServices::userAvatar() : nullptr) {
        avatar->SetActive(false);
        if (FrameServices::destroyUser) FrameServices::destroyUser();
    }
    // Yielding here lets the current frame end, so the destruction can take effect before the flag
    // reports a change.
    co_await platform::WaitSeconds(0.1);
    platform::Settings::SetInt(CHARATER_IS_CHANGE, 1);
}

// A file that cannot be opened throws, whereas CreateTexture answers empty input with null;
// callers need to handle both styles.
std::shared_ptr<platform::Texture2D> Help::LoadExistsImageWithPath(const std::string& ImageSavePath) {
    auto started = std::chrono::steady_clock::now();
    auto texture = std::make_shared<platform::Texture2D>(128, 128);
    std::ifstream in(ImageSavePath, std::ios::binary);
    if (!in) throw std::runtime_error("Could not find file \"" + ImageSavePath + "\"");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    texture->LoadImage(bytes);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    DebugLog("IO加载用时:" + QFrame::ToText(seconds));
    return texture;
}

std::shared_ptr<platform::Texture2D> Help::CreateTexture(int width, int height, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    auto texture = std::make_shared<platform::Texture2D>(width, height);
    texture->LoadImage(bytes);
    return texture;
}

// Returns the first match in search order. Renderers without a material are passed over, and a
// null object or no match gives null.
std::shared_ptr<platform::Material> Help::GetMaterialWithShaderName(platform::GameObject* gameObj,
                                                                   const std::string& shaderName) {
    if (!gameObj) return nullptr;
    for (auto* renderer : gameObj->GetComponentsInChildren<platform::SkinnedMeshRenderer>(false))
        if (auto material = renderer->sharedMaterial(); material && material->shaderName() == shaderName) return material;
    return nullptr;
}

platform::GameObject* Help::GetRootObject(platform::GameObject* childObject) {
    if (!childObject) return nullptr;
    return childObject->transform().root()->gameObject();
}
