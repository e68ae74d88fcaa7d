#pragma once
// Shared by the AR stand-in tests: a booted engine with a clean AR session, timeline files in a
// temporary folder, and PNG frames of one colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/ar/ArSession.h"
#include "platform/assets/ImageCodec.h"
#include "platform/assets/Texture.h"

namespace arstandin {

namespace fs = std::filesystem;

inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A w x h PNG of one colour.
inline void WritePng(const fs::path& p, platform::Rgba8 c, int w = 8, int h = 8) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    const auto png = platform::EncodePng(rgba, w, h);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class ArStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tavimo_ar_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        platform::App::ResetFacts();
        platform::App::SetInstallDataPath(TAVIMO_DATA_DIR);
        platform::App::SetPersistentDataPath((dir_ / "data").string());
        platform::ar::ArSession::Reset();
        platform::Engine::Boot();
    }
    void TearDown() override {
        platform::Engine::Shutdown();
        platform::ar::ArSession::Reset();
        platform::App::ResetFacts();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes a timeline file and names it for the next session.
    std::string UseTimeline(const std::string& json, const std::string& name = "timeline.json") {
        const fs::path p = dir_ / name;
        WriteText(p, json);
        platform::ar::ArSession::SetTimelinePath(p.string());
        return p.string();
    }
    fs::path dir_;
};

}  // namespace arstandin
