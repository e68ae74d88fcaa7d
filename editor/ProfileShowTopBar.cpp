/*
 * Shows another user's avatar through a chain of callbacks: the profile's packs are fetched, a
 * template is instantiated and assembled from the resulting dictionary, and the finished copy is
 * moved into place. currCreatTf ties the steps together, naming the one copy that clearing removes
 * and that the end of assembly may place. Because downloads and assembly finish later, the steps
 * go through Refs and test them again on arrival.
 */
#include "editor/ProfileShowTopBar.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/NetworkService.h"
#include "avatar/OtherInitAssembleCharacter.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace Tavimo::UI::Setup {

// A missing anchor is only logged; CreateOtherUser then instantiates the copy without a parent.
void ProfileShowTopBar::Start() {
    if (!featureSelectionAnchor) platform::Log::Error("Feature selection anchor is missing!");
}

void ProfileShowTopBar::showProfile(const std::string& json) {
    Help::DebugLog("ProfileShowTopBar showProfile " + json);
    ClearOtherUesr();
    DownLoadOtherCharaterBundles::instance().DownLoadOtherWithJson(
        json, [self = platform::Ref<ProfileShowTopBar>(this)](const QFrame::StringMap& dictionary) {
            if (auto* s = self.get()) s->HanderOtherAssetBundleDownLoad(dictionary);
        });
}

// Clears again although showProfile already did. If two profiles are requested in quick
// succession, both first clears run before either avatar exists; the second download to arrive
// must then remove the avatar the first one built.
void ProfileShowTopBar::HanderOtherAssetBundleDownLoad(const QFrame::StringMap& dictionary) {
    ClearOtherUesr();
    CreateOtherUser(dictionary);
}

void ProfileShowTopBar::CreateOtherUser(const QFrame::StringMap& dictionary) {
    platform::GameObject* indicator = DownloadImageObj.get();
    if (!indicator) return;
    // The indicator is hidden before the template checks, so it does not stay on screen when one
    // of them fails.
    indicator->SetActive(false);
    // Only the presence of the "femalehead" key decides, not its value; a dictionary without it
    // gets the male template.
    const auto& tpl = dictionary.contains("femalehead") ? otherfemaleTemplatePrefab : othermaleTemplatePrefab;
    if (!tpl) {
        platform::Log::Error("ProfileShowTopBar the friend template is missing");
        return;
    }
    platform::GameObject* anchor = featureSelectionAnchor.get();
    platform::GameObject* copy = platform::Instantiate(tpl.get(), anchor ? &anchor->transform() : nullptr, false);
    if (!copy) return;
    // Recorded before the component check, so ClearOtherUesr can still remove a copy that could
    // not be assembled.
    currCreatTf = copy;
    copy->transform().SetLocalPosition({100, 100, 100});  // out of view while it is assembled
    auto* init = copy->GetComponent<Characters::OtherInitAssembleCharacter>();
    if (!init) {
        platform::Log::Error("ProfileShowTopBar the friend template has no OtherInitAssembleCharacter");
        return;
    }
    const platform::Ref<platform::GameObject> built = copy;
    init->StartAssembleOtherCharater(dictionary, [self = platform::Ref<ProfileShowTopBar>(this), built] {
        // A later profile replaced this avatar: its end is not this one's.
        auto* s = self.get();
        // built is tested as well as compared: once a copy is gone and the field cleared, both
        // pointers are null and would compare equal.
        if (s && built && s->currCreatTf.get() == built.get()) s->HanderAssembleOtherAction();
    });
}

float ProfileShowTopBar::ParseOffset(const std::string& text) {
    std::string_view v(text);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    // from_chars skips no whitespace and takes no leading plus sign, so both are removed by hand:
    // " +1.5 " becomes "1.5".
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    float value = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The whole text must be used up: "1,5" stops at the comma and gives 0 rather than 1. "1e50"
    // is out of float range and "inf" parses but is not finite, so both give 0 too.
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || !std::isfinite(value)) return 0;
    return value;
}

void ProfileShowTopBar::HanderAssembleOtherAction() {
    const float offset = ParseOffset(HomeNative::_unityGetProfileCharacterOffset());
    if (platform::GameObject* shown = currCreatTf.get()) shown->transform().SetLocalPosition({0, offset, 0});
}

void ProfileShowTopBar::ClearOtherUesr() {
    if (platform::GameObject* shown = currCreatTf.get()) {
        // Moved far away before Destroy, so the old avatar is out of view even if its object
        // outlives this call.
        shown->transform().SetLocalPosition({1000, 1000, 1000});
        platform::Destroy(shown);
        currCreatTf.reset();
    }
    // Written on every call, even when no avatar was shown.
    platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 1);
}

void ProfileShowTopBar::OnBack() {
    ClearOtherUesr();
    Help::DebugLog("Topbar OnBack invoked");
    HomeNative::_wantToBack();
}

void ProfileShowTopBar::CancalRequest() { Tavimo::NetWork::NetworkService::CancalRequest(); }

platform::Task ProfileShowTopBar::WaitShowOtherUser() {
    co_await platform::WaitSeconds{0.3};
    // The Ref is read after the wait because the avatar may have been removed or replaced
    // meanwhile. This places it at the anchor's origin, without the host's offset.
    if (platform::GameObject* shown = currCreatTf.get()) shown->transform().SetLocalPosition({0, 0, 0});
}

void ProfileShowTopBar::Register() {
    platform::TypeRegistry::Register<ProfileShowTopBar>("Tavimo.UI.Setup.ProfileShowTopBar")
        .Field("DownloadImageObj", &ProfileShowTopBar::DownloadImageObj)
        .Field("featureSelectionAnchor", &ProfileShowTopBar::featureSelectionAnchor)
        .Field("othermaleTemplatePrefab", &ProfileShowTopBar::othermaleTemplatePrefab)
        .Field("otherfemaleTemplatePrefab", &ProfileShowTopBar::otherfemaleTemplatePrefab)
        .Field("currCreatTf", &ProfileShowTopBar::currCreatTf)
        .Method("showProfile", &ProfileShowTopBar::showProfile)
        .Method("OnBack", &ProfileShowTopBar::OnBack)
        .Method("CancalRequest", &ProfileShowTopBar::CancalRequest)
        .Method("ClearOtherUesr", &ProfileShowTopBar::ClearOtherUesr);
}

}  // namespace Tavimo::UI::Setup
