#pragma once
// Shared by the movie tests: the avatar test host with the media types registered and a render device, the
// sample content's avatars on a spawner and its part packs as the bundle folder, the user's saved profile,
// GIF templates built in code in a pack folder, and the host's GIF answers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "avatar/Character.h"
#include "frame/Help.h"
#include "media/MediaBoot.h"
#include "platform/Resources.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/Pack.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "tests/avatar/AvatarFixture.h"
#include "tests/media/GifTemplateFixture.h"

namespace movietest {

namespace fs = std::filesystem;

class MovieTest : public avatartest::AvatarTest {
protected:
    void SetUp() override {
        AvatarTest::SetUp();
        platform::App::SetScreenSize(360, 640);
        ASSERT_GT(platform::RegisterBuiltInShaders(), 10);
        ASSERT_TRUE(platform::RenderDevice::Acquire()) << platform::RenderDevice::failureReason();
        MediaBoot::Register();
        content = fs::path(TAVIMO_DATA_DIR) / "content";
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string();
        std::ifstream in(content / "profiles" / "female.json");
        std::ofstream(root / "user" / "Character.json") << in.rdbuf();
        auto* spawner = platform::GameObject::Create("Spawner")->AddComponent<Tavimo::Characters::CharacterSpawner>();
        spawner->femaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/FemaleCharacter");
        spawner->maleTemplatePrefab = platform::Resources::LoadTemplate("Characters/MaleCharacter");
        fs::create_directories(root / "packs");
        host.answers["_getCurrentRenderGifSaveFolder"] = Out();
        host.answers["_getCurrentGifFrameRate"] = "15";
        host.answers["_getCurrentGifFrameWidth"] = "64";
        host.answers["_getCurrentGifFrameHeight"] = "64";
        host.answers["_getWaterMaskStatus"] = "0";
    }
    void TearDown() override {
        platform::recording::MP4Recorder::WaitForWorkers(30);
        AvatarTest::TearDown();
    }

    // A GIF template pack `file` in the pack folder whose template `asset` plays a body clip of `seconds`.
    void WritePack(const std::string& file, const std::string& asset, float seconds) {
        platform::PackWriter w;
        std::string why;
        auto glb = platform::ExportGlb(giftemplates::GifTemplate(asset, seconds), &why);
        ASSERT_FALSE(glb.empty()) << why;
        w.Add(asset, platform::AssetKind::GameObject, asset + ".glb", glb);
        fs::create_directories((root / "packs" / file).parent_path());
        ASSERT_TRUE(w.WriteFile((root / "packs" / file).string(), &why)) << why;
    }
    std::string Packs() const { return (root / "packs").string(); }
    std::string Out() const { return (root / "out").string(); }
    std::string Recordings() const { return (root / "data" / "recordings").string(); }
    std::set<std::string> FilesIn(const std::string& folder) const {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().filename().string());
        return out;
    }
    std::vector<std::string> Texts(const std::string& call) const {
        std::vector<std::string> out;
        for (const auto& c : host.CallsOf(call)) out.push_back(c.texts.empty() ? "" : c.texts[0]);
        return out;
    }
    // The host calls of the render protocol, in order.
    std::vector<std::string> Protocol() const {
        std::vector<std::string> out;
        for (const auto& c : host.calls)
            if (c.name == "_margeGifFromNativeReceived" || c.name == "_margeDoubleGifFromNativeReceived" ||
                c.name == "_margeGifFromNativeError" || c.name == "_unityReloadData")
                out.push_back(c.name + "(" + (c.texts.empty() ? "" : c.texts[0]) + ")");
        return out;
    }
    // Steps until `done` holds; the encoder's worker runs on the wall clock, so the limit is wall time.
    bool StepUntil(const std::function<bool()>& done, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            platform::Engine::Step();
        }
        return true;
    }
    bool AwaitReload(size_t count = 1, double seconds = 60) {
        return StepUntil([&] { return host.CallsOf("_unityReloadData").size() >= count; }, seconds);
    }
    // Steps `frames` frames and then lets every finished recording deliver.
    void SettleRecordings(int frames = 5) {
        platform::Engine::StepFrames(frames);
        ASSERT_TRUE(platform::recording::MP4Recorder::WaitForWorkers(30));
        platform::Engine::StepFrames(3);
    }

    fs::path content;
};

}  // namespace movietest
