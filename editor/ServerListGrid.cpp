/*
 * Gives the server-list grids their shared base: JSON lists cached on disk per sex and list name,
 * the loading and retry indicators, and list requests whose callbacks are dropped once the grid is
 * gone. A failed request hides the loading sign and then shows the retry button unless a non-empty
 * list is already held. Derived behaviour hooks in through OnRetryShown, called after the button
 * is shown.
 */
#include "editor/ServerListGrid.h"

#include "assets/NetworkService.h"
#include "avatar/CharacterProfile.h"
#include "editor/TopBar.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "platform/App.h"
#include "platform/Log.h"

using Tavimo::UI::Setup::TopBar;

// Joins the parts into one file name: "female" and "hat" give "femalehatjsonData.json". The joined
// name is checked because it is appended to the data folder, and an empty result means refused,
// which Write turns into false.
std::string ServerListCache::Path(const std::string& sexName, const std::string& listName) {
    const std::string name = sexName + listName + "jsonData.json";
    if (!Utils::FileUtility::IsSafeFileName(name)) {
        platform::Log::Error("ServerListCache refusing list name '" + name + "'");
        return "";
    }
    return platform::App::persistentDataPath() + "/" + name;
}

std::optional<QFrame::OrderedJson> ServerListCache::Read(const std::string& sexName, const std::string& listName) {
    return Help::ReadJsonDataWithName(sexName + listName);
}

bool ServerListCache::Write(const std::string& sexName, const std::string& listName, const QFrame::OrderedJson& list) {
    const std::string path = Path(sexName, listName);
    if (path.empty()) return false;
    std::string error;
    if (!Utils::FileUtility::WriteTextDurable(path, QFrame::Json::ToJson(list), &error)) {
        platform::Log::Error("ServerListCache could not write " + path + ": " + error);
        return false;
    }
    return true;
}

std::string ServerListCache::CurrentSexName() {
    return Tavimo::Resources::ToString(Tavimo::Resources::CharacterProfile::instance().sex);
}

// The lookup by object name runs until it succeeds, then the Ref answers. Null is a normal result
// while no such bar exists.
TopBar* ServerListGrid::FindTopBar() {
    if (_topBar) return _topBar.get();
    if (platform::GameObject* g = platform::GameObject::Find("Top bar")) _topBar = g->GetComponent<TopBar>();
    return _topBar.get();
}

void ServerListGrid::RegisterWithTopBar(Kind kind) {
    if (TopBar* bar = FindTopBar()) bar->RegisterGrid(this, kind);
}

void ServerListGrid::SetLoadingShown(bool shown) {
    if (ReqestLoadingGameObject) ReqestLoadingGameObject->SetActive(shown);
}

void ServerListGrid::SetRetryShown(bool shown) {
    if (TapTORetryBtObj) TapTORetryBtObj->SetActive(shown);
}

bool ServerListGrid::RetryShown() const { return TapTORetryBtObj && TapTORetryBtObj->activeSelf(); }

bool ServerListGrid::HoldsList() const { return ResultjsonData && !ResultjsonData->empty(); }

// Returns true when the retry button was shown. Being online or holding a list is enough to hide
// it.
bool ServerListGrid::showRetryBt() { return ApplyRetryLook(Help::checkNetworkReachability() || HoldsList()); }

// The false branch leaves the loading sign alone, since a request may still be running; the true
// branch hides it, so that the two are not shown together.
bool ServerListGrid::ApplyRetryLook(bool listWithinReach) {
    if (listWithinReach) {
        SetRetryShown(false);
        return false;
    }
    SetRetryShown(true);
    SetLoadingShown(false);
    OnRetryShown();
    return true;
}

void ServerListGrid::ShowRetryUnlessHeld() {
    if (HoldsList()) return;
    SetRetryShown(true);
    OnRetryShown();
}

void ServerListGrid::ListRequestFailed() {
    SetLoadingShown(false);
    // Offline with no list, this call shows the button and returns. Online with no list, it hides
    // the button and the call below shows it again. With a list held, the button stays hidden.
    if (showRetryBt()) return;
    // Online but the request failed (an HTTP error, a code other than 200): retry rather than an empty grid.
    ShowRetryUnlessHeld();
}

void ServerListGrid::PostListRequest(const std::string& apiPath, const QFrame::StringMap& fields,
                                     std::function<void(const Tavimo::NetWork::SuccessMap&)> onSuccess,
                                     std::function<void(const Tavimo::NetWork::FailMap&)> onFail) {
    // The callbacks can arrive after the grid is destroyed, so they test a Ref rather than use
    // this. onSuccess and onFail may therefore count on the grid being there when they start.
    platform::Ref<ServerListGrid> self(this);
    Tavimo::NetWork::NetworkService::PostHttpRequest(
        apiPath, fields,
        [self, onSuccess](const Tavimo::NetWork::SuccessMap& result) {
            if (!self) return;
            onSuccess(result);
        },
        [self, onFail](const Tavimo::NetWork::FailMap& failure) {
            if (!self) return;
            onFail(failure);
        });
}

// A missing member, a null one and an entry that is not an object all give empty text, so callers
// cannot tell them apart.
std::string ServerListGrid::EntryText(const QFrame::OrderedJson& entry, const char* member) {
    if (!entry.is_object()) return "";
    auto it = entry.find(member);
    if (it == entry.end() || it->is_null()) return "";
    return QFrame::Json::ValueText(*it);
}

// "a/b" becomes "a_b" and an empty name becomes "item". Different inputs can give the same result,
// so a cell name is not a unique key.
std::string ServerListGrid::CellName(std::string name) {
    for (char& c : name)
        if (c == '/') c = '_';
    return name.empty() ? "item" : name;
}

void ServerListGrid::Register() {
    platform::TypeRegistry::Register<ServerListGrid>("ServerListGrid")
        .Field("ReqestLoadingGameObject", &ServerListGrid::ReqestLoadingGameObject)
        .Field("TapTORetryBtObj", &ServerListGrid::TapTORetryBtObj)
        .Field("_topBar", &ServerListGrid::_topBar);
}
