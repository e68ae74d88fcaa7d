#pragma once
// A fresh engine per test: fixed 1/30 s steps, settings in a temporary folder of its own process (suites may
// run side by side on one machine), no scene registered.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tavimo_test_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        platform::App::ResetFacts();
        platform::App::SetPersistentDataPath((dir_ / "data").string());
        platform::EngineConfig config;
        config.fixedDeltaTime = 1.0 / 30.0;
        platform::Engine::Boot(config);
    }
    void TearDown() override {
        platform::Engine::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};
