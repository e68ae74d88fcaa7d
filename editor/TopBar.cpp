/*
 * Runs the avatar editor's two pages, features and clothes, and the ways out of them. Start opens
 * a profile modification and places the avatar; OnOK ends it through backHome, while leaving by
 * OnBack cancels it. The setting RESET_CHAR chooses the flow: when it is 1, OK on the feature page
 * leads to the clothes page first, and Back there returns to the features. The grids announce
 * themselves through RegisterGrid, and the references kept there decide which of them a retry or a
 * data refresh reaches. Leaving either way also cancels network requests and tells the native
 * host.
 */
#include "editor/TopBar.h"

#include "assets/NetworkService.h"
#include "avatar/Character.h"
#include "avatar/CharacterProfile.h"
#include "avatar/InitAssembleCharacter.h"
#include "editor/FeatureItemInit.h"
#include "editor/ThumbnailToggle.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/HomeNative.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"


namespace Tavimo::UI::Setup {

using Tavimo::Characters::Character;
using Tavimo::Characters::InitAssembleCharacter;
using Tavimo::Resources::CharacterProfile;
using Tavimo::Resources::Sex;

namespace {

const char* const RESET_CHAR = "RESET_CHAR";

bool IsMale() { return CharacterProfile::instance().sex == Sex::male; }

}  // namespace

void TopBar::Start() {
    if (!featureSelection) platform::Log::Error("Feature selection is missing!");
    if (!clothesSelection) platform::Log::Error("Clothes selection is missing!");
    if (!featureSelectionAnchor) platform::Log::Error("Feature selection anchor is missing!");
    if (!clothesSelectionAnchor) platform::Log::Error("Clothes selection anchor is missing!");

    // Opens the modification that backHome later ends and OnBack cancels, so it comes before the
    // avatar is created or edited.
    CharacterProfile::StartModification();
    Character* user = nullptr;
    if (auto* spawner = Tavimo::Characters::CharacterSpawner::instance()) user = spawner->CreateUser();
    else platform::Log::Error("TopBar: CharacterSpawner is missing!");
    if (user) {
        if (auto* assemble = user->GetComponent<InitAssembleCharacter>()) {
            platform::Ref<TopBar> self(this);
            assemble->StartAssembleSelfCharacter([self] {
                if (self) self->HanderAssembleSelfAction();
            });
        }
        PlaceUnder(user->gameObject(), featureSelectionAnchor.get());
    }
    Home* home = Home::instance();
    // SelectCloth also moves the avatar to the clothes anchor, so it has to follow the creation
    // above. Otherwise the feature page is current and the avatar stays where it was just placed.
    if (home && home->loadParam == "Select Clothes") SelectCloth();
    else currentSelection = featureSelection;
}

void TopBar::Update() {
    if (platform::Input::GetKeyDown(platform::KeyCode::L)) UpdateCurrentFeatureData();
}

// The false argument keeps the avatar's local transform, so it takes its place relative to the new
// anchor instead of holding its world position.
void TopBar::PlaceUnder(platform::GameObject* avatar, platform::GameObject* anchor) {
    if (!avatar || !anchor) return;
    avatar->transform().SetParent(&anchor->transform(), false);
}

// Takes the first child of the first anchor that has one, feature anchor before clothes anchor.
// The avatar must therefore be the first child of its anchor, or OnOK would look for the assembler
// on another object.
platform::GameObject* TopBar::AvatarUnderAnchors() const {
    for (const auto& anchor : {featureSelectionAnchor, clothesSelectionAnchor})
        if (anchor && anchor->transform().childCount() > 0) return anchor->transform().GetChild(0)->gameObject();
    return nullptr;
}

// The save button is hidden on this page and comes back in OnBack. Without a user avatar the pages
// still switch.
void TopBar::SelectCloth() {
    hideSaveBtn();
    if (featureSelection) featureSelection->SetActive(false);
    if (clothesSelection) clothesSelection->SetActive(true);
    currentSelection = clothesSelection;
    if (Character* user = Character::user.get()) PlaceUnder(user->gameObject(), clothesSelectionAnchor.get());
}

void TopBar::hideSaveBtn() {
    if (saveButton && saveButton->activeSelf()) saveButton->SetActive(false);
}

void TopBar::OnOK() {
    if (currentFeatureItemInit && currentFeatureItemInit->RetryShown()) currentFeatureItemInit->SetRetryShown(false);
    // In the reset flow the first OK on the feature page saves nothing and only moves on. On the
    // clothes page currentSelection differs, so the next OK falls through to the saving below.
    if (currentSelection && currentSelection == featureSelection && platform::Settings::GetInt(RESET_CHAR) == 1) {
        SelectCloth();
        return;
    }
    const Help::Dictionary saved = Help::JsonSelfCheck();
    platform::GameObject* avatar = AvatarUnderAnchors();
    InitAssembleCharacter* assemble = avatar ? avatar->GetComponent<InitAssembleCharacter>() : nullptr;
    if (!assemble) {
        Help::DebugLog("TopBar::OnOK no avatar under the anchors");
        // Without an assembler there is no edited profile to compare, so the page stays open, the
        // modification is not ended and nothing is written.
        return;
    }
    const Help::Dictionary edited = assemble->SaveCharacterJson();
    // Both profiles pass through the same conversion, so the text comparison below works on like
    // forms. Equal texts skip the file write and report no change to the host.
    const std::string oldText = Help::ProfileToJson(saved);
    const std::string newText = Help::ProfileToJson(edited);
    Help::DebugLog("TopBar::OnOK old profile: " + oldText);
    Help::DebugLog("TopBar::OnOK new profile: " + newText);
    if (oldText == newText) {
        Help::DebugLog("backHome");
        backHome(false);
        return;
    }
    Help::DebugLog("TopBar::OnOK saving profile: " + newText);
    if (!Help::DictionaryToJson(assemble->SaveCharacterJson())) {
        // Not saved, so not a change for the host; the settings keep the edit and the next OK writes it again.
        platform::Log::Error("TopBar::OnOK Character.json could not be written; the settings keep the edit");
        backHome(false);
        return;
    }
    // The host gets the old and the new text only after the write succeeded, and before backHome
    // asks it to leave the page.
    Help::UnityCheckChangeJson(oldText, newText);
    HomeNative::_unityCallNativeAddPage();
    backHome(true);
}

// Common end of each OnOK path that leaves the editor: unchanged, failed write and saved. Only the
// last passes true.
void TopBar::backHome(bool characterIsChange) {
    // OK keeps the edit: a later Back must restore this profile, not the one from before it.
    CharacterProfile::EndModification();
    Tavimo::NetWork::NetworkService::CancalRequest();
    // Ends the reset flow, so a later OK on the feature page saves directly instead of leading to
    // the clothes page.
    platform::Settings::SetInt(RESET_CHAR, 0);
    platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, characterIsChange ? 1 : 0);
    StartCoroutine(Help::ClearSelfCharater2());
    const std::string isChange = characterIsChange ? "1" : "0";
    // The profile text goes along only with a change: the host receives "1" and the profile, or
    // "0" and an empty string.
    const std::string profile = characterIsChange ? Help::GetCurrentCharacterJsonStr() : "";
    HomeNative::_unityCallbacFeatureIsChanged(isChange, profile);
    HomeNative::_setUpComplete(IsMale() ? "1" : "2");
    // Comes last because it asks the host to go back; the change and the sex have been reported by
    // then.
    OnSetupComplete("");
}

void TopBar::OnSetupComplete(const std::string& json) {
    Help::DebugLog("Character setup complete, statistics json : \n" + json);
    HomeNative::_wantToBack();
}

void TopBar::HanderAssembleSelfAction() {}

// Back has three outcomes. In the reset flow it returns from clothes to features, keeping the
// edit, or from features cancels the edit and loads the sex selection scene. Outside that flow it
// cancels the edit from either page.
void TopBar::OnBack() {
    Help::DebugLog("Topbar OnBack invoked");
    if (saveButton && !saveButton->activeSelf()) saveButton->SetActive(true);
    Character* user = Character::user.get();
    // Moves the avatar far from the origin while the page is being left. The step back to the
    // feature page undoes this by setting the local position to zero again.
    if (user) user->transform()->SetLocalPosition({1000, 1000, 1000});
    if (platform::Settings::GetInt(RESET_CHAR) != 0) {
        if (currentSelection != featureSelection) {
            if (featureSelection) featureSelection->SetActive(true);
            if (clothesSelection) clothesSelection->SetActive(false);
            currentSelection = featureSelection;
            if (user) {
                PlaceUnder(user->gameObject(), featureSelectionAnchor.get());
                user->transform()->SetLocalScale({1, 1, 1});
                user->transform()->SetLocalPosition({0, 0, 0});
            }
            // Ends the requests of the clothes page but not the modification: the user is still
            // editing, so the profile is neither cancelled nor the host told to go back.
            Tavimo::NetWork::NetworkService::CancalRequest();
            return;
        }
        CharacterProfile::CancelModification();
        // Follows CancelModification so that the sex taken from the saved profile is the last one
        // written.
        setOldSex();
        StartCoroutine(Help::ClearSelfCharater2());
        if (Home* home = Home::instance()) home->LoadScene(Home::SCENE_SEX_SEL);
        else platform::Log::Error("TopBar::OnBack Home is missing!");
    } else {
        CharacterProfile::CancelModification();
        setOldSex();
        StartCoroutine(Help::ClearSelfCharater2());
    }
    HomeNative::_wantToBack();
    Tavimo::NetWork::NetworkService::CancalRequest();
}

// The sex is derived from the keys of the saved profile: one with "femalehaircut" is female, and
// one without it, an empty one included, is male.
void TopBar::setOldSex() {
    const Help::Dictionary saved = Help::JsonSelfCheck();
    CharacterProfile::instance().sex = saved.contains("femalehaircut") ? Sex::female : Sex::male;
}

// Asks each registered grid to request its list again. CurrentSuitItemData is left out because
// that grid only reads the cache and its request method does nothing. More than one grid may be
// asked: a suit type grid stays registered when a skin colour grid registers after it, so both
// send a request.
void TopBar::ClickRetry() {
    if (!Help::checkNetworkReachability()) {
        HomeNative::_toast("Network disconnected.Check your network.");
        return;
    }
    if (currentFeatureItemInit) currentFeatureItemInit->requestFeatureItemData();
    if (CurrentSuitTypeInit) CurrentSuitTypeInit->requestFeatureItemData();
    if (CurrentSuitItemInit) CurrentSuitItemInit->requestFeatureItemData();
    if (CurrentSkinColorItemGrid) CurrentSkinColorItemGrid->requestFeatureItemData();
}

// Reaches the feature grid alone. Registering a grid of another kind clears that reference, after
// which this call, and the L key with it, does nothing.
void TopBar::UpdateCurrentFeatureData() {
    if (currentFeatureItemInit) currentFeatureItemInit->UpdateCurrentFeatureData();
}

void TopBar::UpdateCurrentSuitData() {
    if (CurrentSuitItemData) CurrentSuitItemData->UpdateCurrentFeatureData();
}

void TopBar::ResetFeatureData() {
    UpdateCurrentFeatureData();
    UpdateCurrentSuitData();
}

std::string TopBar::GetCharacterStatisticsJSON() const {
    // Keeps what follows the last slash: "a/b/c" gives "c", and a path without a slash is returned
    // whole.
    auto fileName = [](const std::string& path) {
        auto slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    CharacterStatistics stats;
    const CharacterProfile& profile = CharacterProfile::instance();
    stats.sex = Tavimo::Resources::ToString(profile.sex);
    const std::string suit = ClothesSuitToggle::selectedSuit;
    if (!suit.empty()) stats.features.push_back({"suit", fileName(suit)});
    using Tavimo::Resources::AssetType;
    for (const auto& f : profile.selectedFeatures) {
        // Tops, bottoms and shoes are skipped, so clothing appears in the result only through the
        // suit entry above. Features without an asset are skipped too.
        if (f.part == AssetType::top || f.part == AssetType::bottom || f.part == AssetType::shoe || f.assetID.empty()) continue;
        // The folder is cut off first, then the time stamp suffix. The suit name above keeps
        // whatever suffix it has.
        stats.features.push_back({Tavimo::Resources::ToString(f.part), Utils::TimeStamp::RemoveTimeStampSuffix(fileName(f.assetID))});
    }
    return QFrame::Json::ToJson(stats);
}

// Keeps the references in step with the grid that was shown last, so that retry and refresh do not
// reach a page the user has left. Each kind sets its own reference and clears some of the others.
// For example, a skin colour grid after a feature grid empties currentFeatureItemInit and becomes
// CurrentSkinColorItemGrid.
void TopBar::RegisterGrid(ServerListGrid* grid, ServerListGrid::Kind kind) {
    using Kind = ServerListGrid::Kind;
    switch (kind) {
        case Kind::featureItems:
            // OnOK needs the retry methods of this type, hence the cast. A grid of another class
            // registered under this kind leaves the reference empty.
            currentFeatureItemInit = dynamic_cast<FeatureItemInit*>(grid);
            CurrentSuitItemInit.reset();
            CurrentSkinColorItemGrid.reset();
            break;
        case Kind::skinColors:
            currentFeatureItemInit.reset();
            CurrentSuitItemInit.reset();
            CurrentSkinColorItemGrid = grid;
            break;
        case Kind::suitItems:
            currentFeatureItemInit.reset();
            CurrentSuitItemInit = grid;
            CurrentSkinColorItemGrid.reset();
            break;
        // The category list and the suit panel belong to one view, so this case and suitItemData
        // leave each other's reference in place; a refresh of the panel and a retry of the list
        // both keep working.
        case Kind::suitTypes:
            currentFeatureItemInit.reset();
            CurrentSkinColorItemGrid.reset();
            CurrentSuitTypeInit = grid;
            break;
        case Kind::suitItemData:
            currentFeatureItemInit.reset();
            CurrentSkinColorItemGrid.reset();
            CurrentSuitItemData = grid;
            break;
    }
}

void TopBar::Register() {
    // Lookups by name go by these strings, not by the C++ identifiers, so renaming a member here
    // does not rename it for whoever uses the string.
    platform::TypeRegistry::Register<TopBar>("Tavimo.UI.Setup.TopBar")
        .Field("featureSelection", &TopBar::featureSelection)
        .Field("clothesSelection", &TopBar::clothesSelection)
        .Field("featureSelectionAnchor", &TopBar::featureSelectionAnchor)
        .Field("clothesSelectionAnchor", &TopBar::clothesSelectionAnchor)
        .Field("currentFeatureItemInit", &TopBar::currentFeatureItemInit)
        .Field("CurrentSuitItemInit", &TopBar::CurrentSuitItemInit)
        .Field("CurrentSuitItemData", &TopBar::CurrentSuitItemData)
        .Field("CurrentSuitTypeInit", &TopBar::CurrentSuitTypeInit)
        .Field("CurrentSkinColorItemGrid", &TopBar::CurrentSkinColorItemGrid)
        .Field("currentSelection", &TopBar::currentSelection)
        .Field("saveButton", &TopBar::saveButton)
        .Method("OnOK", &TopBar::OnOK)
        .Method("OnBack", &TopBar::OnBack)
        .Method("ClickRetry", &TopBar::ClickRetry)
        .Method("SelectCloth", &TopBar::SelectCloth)
        .Method("hideSaveBtn", &TopBar::hideSaveBtn)
        .Method("setOldSex", &TopBar::setOldSex)
        .Method("UpdateCurrentFeatureData", &TopBar::UpdateCurrentFeatureData)
        .Method("UpdateCurrentSuitData", &TopBar::UpdateCurrentSuitData)
        .Method("ResetFeatureData", &TopBar::ResetFeatureData)
        .Method("OnSetupComplete", &TopBar::OnSetupComplete);
}

}  // namespace Tavimo::UI::Setup

// Picks the background once, from the sex the profile has at that moment; a later change of sex
// does not update it. Any value other than male gets GirlBg.
void ClothSelectBg::Start() {
    const bool male = Tavimo::Resources::CharacterProfile::instance().sex == Tavimo::Resources::Sex::male;
    if (auto* image = GetComponent<platform::ui::Image>()) image->sprite = male ? BoyBg : GirlBg;
}

void ClothSelectBg::Register() {
    platform::TypeRegistry::Register<ClothSelectBg>("ClothSelectBg")
        .Field("GirlBg", &ClothSelectBg::GirlBg)
        .Field("BoyBg", &ClothSelectBg::BoyBg);
}
