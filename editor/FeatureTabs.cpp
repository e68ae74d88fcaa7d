/*
 * Switches the editor's feature pages by tab, builds a tab row from the server's list and empties
 * grids. A toggle event reaches its FeatureToggle, which shows or hides the page and moves the
 * class-wide selection that other code reads after onSelectionUpdate. FeatureGrid works on tabs
 * already in the scene and FeatureTypeInit makes its own from a reply; both take the sex from
 * CharacterProfile, so it must be set before they start.
 */
#include "editor/FeatureTabs.h"

#include <algorithm>

#include "avatar/CharacterProfile.h"
#include "frame/Help.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

using Tavimo::Resources::AssetType;

// A toggle that is already on becomes the selection without raising onSelectionUpdate, so a
// listener must read selectedFeature() for the initial tab. A missing grid is only logged: the tab
// still takes part in selection.
void FeatureToggle::Start() {
    auto* toggle = GetComponent<platform::ui::Toggle>();
    if (!toggle) platform::Log::Error("Toggle is missing!");
    if (!grid) platform::Log::Error("Grid is missing!");
    if (!toggle) return;
    toggle->onValueChanged.AddListener([this](bool isOn) { OnValueChanged(isOn); });
    if (toggle->isOn) sSelected = this;
}

void FeatureToggle::OnDestroy() {
    // The listener added in Start holds a bare `this`, so it must go before the tab does. This
    // clears other code's listeners on the toggle too.
    if (auto* toggle = GetComponent<platform::ui::Toggle>()) toggle->onValueChanged.RemoveAllListeners();
}

void FeatureToggle::OnValueChanged(bool isOn) {
    if (grid) grid->gameObject()->SetActive(isOn);
    // Turning a tab off leaves it selected, so off and on again shows the page but raises no
    // event. The selection moves before Invoke, so listeners already read the new tab.
    if (isOn && sSelected.get() != this) {
        sSelected = this;
        onSelectionUpdate.Invoke();
    }
}

void FeatureToggle::Register() {
    platform::TypeRegistry::Register<FeatureToggle>("FeatureToggle")
        .Field("bodyPart", &FeatureToggle::bodyPart)
        .Field("grid", &FeatureToggle::grid);
}

void FeatureGrid::Start() {
    featureToggles.clear();
    for (auto* tab : gameObject()->GetComponentsInChildren<FeatureToggle>()) featureToggles.emplace_back(tab);
    if (featureToggles.empty()) {
        platform::Log::Error("Feature toggles are missing!");
        return;
    }
    const auto& types =
        Tavimo::Resources::CharacterProfile::instance().sex == Tavimo::Resources::Sex::male ? maleTypes : femaleTypes;
    // Tabs are only hidden here, never switched on; an empty type list hides them all.
    for (auto& tab : featureToggles)
        if (std::find(types.begin(), types.end(), tab->bodyPart) == types.end()) tab->gameObject()->SetActive(false);
    // Sized for every tab gathered, the hidden ones included.
    auto* first = featureToggles.front()->GetComponent<platform::ui::RectTransform>();
    auto* row = GetComponent<platform::ui::RectTransform>();
    if (!first || !row) return;
    // At least one tab exists here, so the gap count can't go negative: four tabs 100 wide give
    // 400 + 3 * 50 = 550.
    const float n = static_cast<float>(featureToggles.size());
    row->SetSizeWithCurrentAnchors(0, first->rect().width * n + TAB_SPACING * (n - 1));
}

void FeatureGrid::Register() {
    platform::TypeRegistry::Register<FeatureGrid>("FeatureGrid")
        .Field("maleTypes", &FeatureGrid::maleTypes)
        .Field("femaleTypes", &FeatureGrid::femaleTypes);
}

void FeatureTypeInit::Awake() {
    Help::DebugLog("FeatureTypeInit is_change: " + platform::Settings::GetString("is_change"));
    const bool male = Tavimo::Resources::CharacterProfile::instance().sex == Tavimo::Resources::Sex::male;
    // The row may be destroyed before the reply comes, so both callbacks test this reference
    // first.
    platform::Ref<FeatureTypeInit> self(this);
    Tavimo::NetWork::NetworkService::PostHttpRequest(
        API_PATH, QFrame::StringMap{{"sex", male ? "1" : "0"}},
        [self](const Tavimo::NetWork::SuccessMap& r) {
            if (self) self->GetNewRsVersion(r);
        },
        [self](const Tavimo::NetWork::FailMap& f) {
            if (self) self->RequestFail(f);
        });
}

void FeatureTypeInit::GetNewRsVersion(const Tavimo::NetWork::SuccessMap& result) {
    auto it = result.find("ReqestResult");
    if (it == result.end() || !it->second.is_object()) return;
    auto types = it->second.find("body_type");
    if (types == it->second.end()) return;
    // The trip through text turns the reply's value into the OrderedJson that initFeatureGrid
    // takes.
    initFeatureGrid(QFrame::OrderedJson::parse(types->dump()));
}

void FeatureTypeInit::initFeatureGrid(const QFrame::OrderedJson& types) {
    if (!types.is_array() || !featurePrefab) return;
    auto* group = GetComponent<platform::ui::ToggleGroup>();
    auto* row = GetComponent<platform::ui::RectTransform>();
    auto* layout = GetComponent<platform::ui::GridLayoutGroup>();
    bool first = true;
    // A record that isn't an object still gets a tab; its members just log as empty text. Only the
    // first tab starts turned on.
    for (const auto& record : types) {
        auto text = [&](const char* member) {
            return record.is_object() && record.contains(member) ? QFrame::Json::ValueText(record[member]) : std::string();
        };
        Help::DebugLog("normal_icon: " + text("normal_icon") + " pressed_icon: " + text("pressed_icon") + " type: " + text("type"));
        platform::GameObject* tab =
            platform::Instantiate(featurePrefab.get(), transform()->position(), platform::Quaternion{}, transform());
        go = tab;
        if (auto* toggle = tab->GetComponent<platform::ui::Toggle>()) {
            toggle->SetIsOn(first);
            if (group) toggle->SetGroup(group);
        }
        first = false;
        // Adds to the width the row already has: 200 wide, with cells of 80 and spacing 10, three
        // records make it 470. A second call would widen it further.
        if (row && layout) row->SetSizeWithCurrentAnchors(0, row->rect().width + layout->cellSize.x + layout->spacing.x);
    }
}

void FeatureTypeInit::RequestFail(const Tavimo::NetWork::FailMap& failure) {
    std::string text;
    for (const auto& [k, v] : failure) text += k + ": " + v + " ";
    Help::DebugLog("FeatureTypeInit::RequestFail " + text);
}

void FeatureTypeInit::Register() {
    platform::TypeRegistry::Register<FeatureTypeInit>("FeatureTypeInit")
        .Field("featurePrefab", &FeatureTypeInit::featurePrefab)
        .Field("go", &FeatureTypeInit::go);
}

void ClearItem::DeletItemIcon() {
    if (!LastTransform) return;
    platform::Transform& t = LastTransform->transform();
    Help::DebugLog("ClearItem::DeletItemIcon children: " + std::to_string(t.childCount()));
    // Counts down so that removing a child can't shift the indices still to be visited.
    for (int i = t.childCount() - 1; i >= 0; --i) platform::Destroy(t.GetChild(i)->gameObject());
}

void ClearItem::Register() {
    platform::TypeRegistry::Register<ClearItem>("ClearItem")
        .Field("LastTransform", &ClearItem::LastTransform)
        .Method("DeletItemIcon", &ClearItem::DeletItemIcon);
}
