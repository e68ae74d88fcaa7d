/*
 * Runs the editor's list grid against canned server replies and cache files. A test scripts a
 * reply with AnswerList or stores one with WriteCache, builds the page with MakePage and lets time
 * pass with Frames. It then checks the palette, the page's objects, the cache text or the number
 * of list requests. The engine, the transport and the network service are global, so SetUp and
 * TearDown set and clear them around each test.
 */
#pragma once
// The editor's pages built in code: an engine with the system's types, host folders in a temporary tree, a
// scripted HTTP transport under the API client, and a feature page (grid, loading look, retry button and a
// colour panel whose second child carries a recording palette).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/NetworkService.h"
#include "avatar/CharacterProfile.h"
#include "boot/SystemBoot.h"
#include "editor/FeatureItemInit.h"
#include "editor/ListSeams.h"
#include "editor/TopBar.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/HelpFixture.h"

namespace editortest {

using Tavimo::Resources::AssetType;
using Tavimo::Resources::Sex;

// Records what the grid hands to its palette.
class RecordingPalette : public platform::Component, public IFeatureColorPalette {
public:
    int clears = 0;
    int creates = 0;
    // The latest list only: two calls with 3 and then 5 colours leave creates at 2 and five
    // entries here. Clear does not empty it, so a cleared palette shows in clears alone.
    std::vector<platform::Color32> colors;
    void Clear() override { ++clears; }
    void CreateColorWithColors(const std::vector<platform::Color32>& c, AssetType) override {
        ++creates;
        colors = c;
    }
};

class EditorTest : public testhost::HelpFixture {
protected:
    // Has to agree with the root URL that SetUp gives the host, since answers and request counts
    // are both tied to this exact text.
    static constexpr const char* kListUrl = "http://api.test/v1/get_body_list_info";

    void SetUp() override {
        HelpFixture::SetUp();
        host.answers["_getRootUrl"] = "http://api.test/";
        host.answers["_getDid"] = "dev-1";
        host.answers["_getAppCurrentVersion"] = "1.0.0";
        platform::EngineConfig config;
        // A fixed step keeps the time per frame independent of the machine's speed.
        config.fixedDeltaTime = 1.0 / 30.0;
        config.settingsFile = (root / "data" / "settings.db").string();
        platform::Engine::Boot(config);
        platform::Settings::DeleteAll();
        SystemBoot::RegisterAll();
        Tavimo::NetWork::NetworkService::Reset();
        // Turns waits through this hook into no-ops; TearDown takes the hook out again.
        Tavimo::NetWork::NetworkService::blockingWait = [](int) {};
        platform::HttpClient::SetTransport(fake);
        platform::App::SetInternetReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override {
        platform::HttpClient::SetTransport(nullptr);
        Tavimo::NetWork::NetworkService::Reset();
        Tavimo::NetWork::NetworkService::blockingWait = nullptr;
        platform::Engine::Shutdown();
        HelpFixture::TearDown();
    }

    static std::string Reply(const QFrame::OrderedJson& data) {
        // Wraps the data in a success envelope. Since each inner pair starts with a string, the
        // braces build an object and not an array: an empty array as data gives code 200, "data":
        // [] and an empty err_msg.
        return QFrame::OrderedJson{{"code", 200}, {"data", data}, {"err_msg", ""}}.dump();
    }
    // Set for the URL alone, so this helper does not tell one sex or asset type from another.
    void AnswerList(const QFrame::OrderedJson& data) { fake->Answer(kListUrl, platform::FakeHttpAnswer::Ok(Reply(data))); }
    int ListRequests() const {
        int n = 0;
        // Counts whole-URL matches, so a request with a query string added would not be included.
        for (const auto& r : fake->Requests())
            if (r.url == kListUrl) ++n;
        return n;
    }
    std::string CachePath(const std::string& sex, const std::string& type) const {
        // The parts are joined without a separator: sex "2" and type "top" give
        // "2topjsonData.json" in the data folder.
        return (root / "data" / (sex + type + "jsonData.json")).string();
    }
    void WriteCache(const std::string& sex, const std::string& type, const std::string& text) {
        // Replaces any earlier text. The temporary stream closes at the end of the statement, so
        // the file is complete on return; a failure to open it goes unreported.
        std::ofstream(CachePath(sex, type), std::ios::binary) << text;
    }
    std::string ReadCache(const std::string& sex, const std::string& type) const {
        std::ifstream in(CachePath(sex, type), std::ios::binary);
        // A missing file reads as an empty string, just like an empty one, so an empty result
        // alone does not prove that the file exists.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Frames(int n) { platform::Engine::StepFrames(n); }

    // One feature page: "Page/Grid" with the grid component, and its loading, retry and colour objects.
    struct Page {
        // Borrowed pointers into the engine's objects, valid until the page is destroyed or the
        // engine shuts down.
        platform::GameObject* page = nullptr;
        platform::GameObject* gridObject = nullptr;
        FeatureItemInit* grid = nullptr;
        platform::GameObject* loading = nullptr;
        platform::GameObject* retry = nullptr;
        platform::GameObject* colorPanel = nullptr;
        RecordingPalette* palette = nullptr;
    };
    // Builds the page inactive, so that the caller sets the fields before the grid awakes.
    Page MakePage(AssetType type, bool active = true) {
        Page p;
        p.page = platform::GameObject::Create("Page");
        p.page->SetActive(false);
        p.loading = platform::GameObject::Create("Loading", &p.page->transform());
        p.retry = platform::GameObject::Create("Retry", &p.page->transform());
        p.colorPanel = platform::GameObject::Create("Color panel", &p.page->transform());
        // Made first to take child index 0, which leaves index 1 to the palette's holder. Swapping
        // the two would move the palette away from the second place.
        platform::GameObject::Create("Title", &p.colorPanel->transform());
        auto* holder = platform::GameObject::Create("Colors", &p.colorPanel->transform());
        p.palette = holder->AddComponent<RecordingPalette>();
        p.gridObject = platform::GameObject::Create("Grid", &p.page->transform());
        p.gridObject->AddComponent<platform::ui::RectTransform>();
        auto* group = p.gridObject->AddComponent<platform::ui::ToggleGroup>();
        group->allowSwitchOff = true;
        p.grid = p.gridObject->AddComponent<FeatureItemInit>();
        p.grid->assetType = type;
        p.grid->ReqestLoadingGameObject = p.loading;
        p.grid->TapTORetryBtObj = p.retry;
        p.grid->colorSelectionPanelObj = p.colorPanel;
        // With active false the page stays off, so the caller can change more fields and must then
        // switch it on itself.
        if (active) p.page->SetActive(true);
        return p;
    }

    // Shared with HttpClient, so answers scripted here are the ones the running code receives.
    std::shared_ptr<platform::FakeHttpTransport> fake = std::make_shared<platform::FakeHttpTransport>();
};

}  // namespace editortest
