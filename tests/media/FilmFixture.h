#pragma once
// The "Film" scene from its scene data on a copy of the sample film folder: the sample avatars' templates,
// the sample content's bundles as the feature bundle folder, and a small screen so recordings stay cheap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/AssetUtils.h"
#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/ResourceManager.h"
#include "avatar/Character.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/QAnimation.h"
#include "media/FilmComponent.h"
#include "media/MediaBoot.h"
#include "media/ReplayCamComponent.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/SceneManager.h"
#include "platform/recording/MP4Recorder.h"
#include "tests/avatar/AvatarFixture.h"

namespace filmtest {

namespace fs = std::filesystem;
using TavimoFilm::FilmComponent;
using Tavimo::Characters::Character;

class FilmTest : public avatartest::AvatarTest {
protected:
    void SetUp() override {
        AvatarTest::SetUp();
        DownLoadOtherCharaterBundles::Forget();
        MediaBoot::Register();
        QAnimation::Register();
        platform::App::SetScreenSize(96, 160);
        const fs::path data = TAVIMO_DATA_DIR;
        content = data / "content";
        bundles = (content / "bundles").string();
        host.answers["_getCurrentFeatureSaveBundleFolder"] = bundles;
        host.answers["_getWaterMaskStatus"] = "0";
        film = CopyFilm(root / "films");
        host.answers["_getFilmPath"] = film.string();
        // What "Home" does at its start: the bundle folder is searched for part packs.
        QFrame::AssetUtils::AddSearchPath(bundles + "/?", false);
        platform::DontDestroyOnLoad(platform::FindObjectOfType<QFrame::ResourceManager>()->gameObject());
        platform::SceneManager::RegisterScene(Home::SCENE_FILM, (data / "scenes" / "Film.json").string());
    }
    void TearDown() override {
        platform::recording::MP4Recorder::WaitForWorkers(20);
        DownLoadOtherCharaterBundles::Forget();
        QFrame::AssetUtils::ClearSearchPath();
        AvatarTest::TearDown();
    }

    // A copy of the sample film folder under `parent`; `roleList` replaces its role list when given.
    fs::path CopyFilm(const fs::path& parent, const std::string& roleList = "") {
        const fs::path to = parent / "film_dance";
        fs::create_directories(parent);
        fs::copy(content / "film" / "film_dance", to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        if (!roleList.empty()) std::ofstream(to / "Character_match") << roleList;
        return to;
    }
    void RoleList(const std::string& text) { std::ofstream(film / "Character_match") << text; }

    // Loads the scene; the film component starts with it.
    FilmComponent* Load() {
        EXPECT_TRUE(platform::SceneManager::LoadScene(Home::SCENE_FILM));
        platform::Engine::Step();
        FilmComponent* f = platform::FindObjectOfType<FilmComponent>();
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Runs frames until `done` or `seconds` of engine time; whether it became true.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = platform::Time::time() + seconds;
        while (!done()) {
            if (platform::Time::time() >= end) return false;
            platform::Engine::Step();
        }
        return true;
    }
    void Run(double seconds) {
        const double end = platform::Time::time() + seconds - 1e-6;
        while (platform::Time::time() < end) platform::Engine::Step();
    }
    static bool Looping(FilmComponent* f) { return f->_filmAnim && f->_filmAnim->isPlaying(); }
    // The avatar of a role and the animation copy it stands in ("" when unplaced).
    static Character* RoleAvatar(FilmComponent* f, int role) {
        for (auto& r : f->_filmRoleLst)
            if (r.Pos == role) return r.Character.get();
        return nullptr;
    }
    static std::string CopyOf(Character* c) {
        if (!c || !c->transform()->parent() || !c->transform()->parent()->parent()) return "";
        return c->transform()->parent()->parent()->gameObject()->name();
    }
    // Every role placed in its copy and the film playing.
    static bool Ready(FilmComponent* f, int roles) {
        if (!Looping(f) || static_cast<int>(f->_filmRoleLst.size()) != roles) return false;
        for (auto& r : f->_filmRoleLst)
            if (CopyOf(r.Character.get()).empty()) return false;
        return true;
    }
    // A profile file in the user folder.
    std::string Profile(const std::string& name, const std::string& text) {
        const fs::path p = root / "user" / name;
        std::ofstream(p) << text;
        return p.string();
    }
    std::string Cast(int role, const std::string& path) {
        return QFrame::OrderedJson{{"r", std::to_string(role)}, {"p", path}}.dump();
    }
    int AllCast() const { return static_cast<int>(host.CallsOf("_unityFilmAllCharaterLoadDoneCallback").size()); }
    std::vector<std::string> RecordDone() const {
        std::vector<std::string> out;
        for (auto& c : host.CallsOf("_unityVrFilmRecordDoneCallback")) out.push_back(c.texts.empty() ? "" : c.texts[0]);
        return out;
    }

    // The log so far, for failure messages.
    std::string LogText() const {
        std::string out;
        for (const auto& line : log.Lines()) out += line.text + "\n";
        return out;
    }

    fs::path content, film;
    std::string bundles;
};

}  // namespace filmtest
