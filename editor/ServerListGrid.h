#pragma once
// The shared core of the editor's grids fed from server lists (feature items, suits, skin colours): the list
// cache file of one sex and list kind, the list request with its retry look, and the registration with the
// editor's top bar.
//
// Cache files: <app data>/<sex><list name>jsonData.json, the reply data as compact JSON. A missing, empty or
// unreadable file, or one that is not JSON, is no cache. Writes replace the file only once the new text is
// complete on disk, so a crash never leaves half a list behind.
//
// Requests: the reply callbacks hold the grid weakly; a grid destroyed before its reply arrives is not
// called. Any failure that leaves the grid without a list hides the loading look and shows the retry button
// (`ListRequestFailed`), the one rule every grid follows.
#include <optional>
#include <string>

#include "assets/NetworkService.h"
#include "avatar/AssetType.h"
#include "frame/Json.h"
#include "frame/StringMap.h"
#include "platform/Object.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::UI::Setup {
class TopBar;
}

class ServerListCache {
public:
    // "<app data>/<sex><listName>jsonData.json"; "" when the name is not a plain file name.
    static std::string Path(const std::string& sexName, const std::string& listName);
    // The cached list, or nothing (absent, empty, not JSON).
    static std::optional<QFrame::OrderedJson> Read(const std::string& sexName, const std::string& listName);
    // Writes the list as compact JSON; false (old file untouched) when it could not be written.
    static bool Write(const std::string& sexName, const std::string& listName, const QFrame::OrderedJson& list);
    // The sex name of the current profile ("female" or "male").
    static std::string CurrentSexName();
};

class ServerListGrid : public platform::Component {
public:
    // How a grid registers with the top bar (which fields it sets and clears).
    enum class Kind { featureItems, skinColors, suitItems, suitTypes, suitItemData };

    platform::Ref<platform::GameObject> ReqestLoadingGameObject;
    platform::Ref<platform::GameObject> TapTORetryBtObj;
    platform::Ref<Tavimo::UI::Setup::TopBar> _topBar;
    // The list held by the grid; nothing when none is held.
    std::optional<QFrame::OrderedJson> ResultjsonData;

    // Asks the server for the list again (the top bar's retry).
    virtual void requestFeatureItemData() = 0;
    // Rebuilds the grid from the held list, when one is held.
    virtual void UpdateCurrentFeatureData() {}

    // The top bar (`_topBar`, else the one on the scene object named "Top bar", kept in `_topBar`); null when
    // neither exists.
    Tavimo::UI::Setup::TopBar* FindTopBar();
    // Registers with the top bar as `kind`.
    void RegisterWithTopBar(Kind kind);

    void SetLoadingShown(bool shown);
    void SetRetryShown(bool shown);
    bool RetryShown() const;

    // Whether a list with at least one member is held.
    bool HoldsList() const;

    // Decides the retry look at start, enable and failure; true when the retry button now shows. The core's
    // rule: online, or holding a list, hides it; otherwise it shows and the loading look goes. Grids that
    // also register with the top bar or count a cache file override it.
    virtual bool showRetryBt();
    // What a grid hides besides when its retry button shows (a colour panel, say).
    virtual void OnRetryShown() {}
    // A failed request or a reply without a usable list: hides the loading look; offline, `showRetryBt`
    // decides; online with nothing held, the retry button shows (a grid holding a list keeps showing it).
    void ListRequestFailed();
    // Shows the retry button when no list is held.
    void ShowRetryUnlessHeld();
    // The retry look every `showRetryBt` ends in: hidden when a list is within reach (online, held or
    // cached, as the grid counts it); otherwise shown, the loading look gone. True when it now shows.
    bool ApplyRetryLook(bool listWithinReach);

    // Posts the list request; exactly one of the two callbacks runs later, and only while this grid lives.
    void PostListRequest(const std::string& apiPath, const QFrame::StringMap& fields,
                         std::function<void(const Tavimo::NetWork::SuccessMap&)> onSuccess,
                         std::function<void(const Tavimo::NetWork::FailMap&)> onFail);

    // An entry member as text ("" when the entry has none, or it is null).
    static std::string EntryText(const QFrame::OrderedJson& entry, const char* member);
    // A server name as a cell's object name: "/" (which would break paths to the cells) becomes "_".
    static std::string CellName(std::string name);

    // Registers the abstract core with its fields; grid types register with it as their base.
    static void Register();
};
