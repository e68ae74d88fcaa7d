// The swatch grids: preselection by the exact colour text (in any locale), the colour keys, what a swatch
// does when turned on, the palette's size and background, and the skin grid's list, cache and retry look.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "avatar/Character.h"
#include "editor/ColorGrids.h"
#include "frame/MixedLayoutGroup.h"
#include "platform/ui/Layout.h"
#include "tests/editor/EditorFixture.h"

using namespace editortest;
using platform::Color32;
using QFrame::OrderedJson;

namespace {

// Drives the swatch grids through real components in a fake scene: a test builds a grid from a
// swatch template, lets it create swatches, then reads back toggle states, stored settings and
// scene objects. The fixture makes the templates and a wired palette, and the derived fixture adds
// a complete skin grid with its loading, retry, blocker and panel objects. Settings, the character
// profile, the list cache and the fake server are shared state, so a test fills them before it
// builds or activates a grid. Work that a grid does at its start, on a reply or through deferred
// destruction shows after frames have been run.
class ColorGridTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The profile is a static instance, so a sex or a started modification would otherwise
        // carry over into the next test. It is reset after the base set-up and, in mirrored order,
        // before the base tear-down.
        Tavimo::Resources::CharacterProfile::Reset();
    }
    void TearDown() override {
        Tavimo::Resources::CharacterProfile::Reset();
        EditorTest::TearDown();
    }
    // The image and toggle are wired by hand because the template comes from code, not from a
    // prepared asset. It starts switched off, so a swatch found on was turned on by the grid or
    // the test. The 40 of its width enters the palette's expected width and the skin grid's row
    // positions.
    template <class Swatch>
    std::shared_ptr<platform::GameObject> SwatchTemplate() {
        auto t = platform::GameObject::CreateTemplate("Swatch");
        t->AddComponent<platform::ui::RectTransform>()->sizeDelta = {40, 30};
        auto* image = t->AddComponent<platform::ui::Image>();
        auto* toggle = t->AddComponent<platform::ui::Toggle>();
        toggle->isOn = false;
        auto* swatch = t->AddComponent<Swatch>();
        swatch->mImage = image;
        swatch->mToggle = toggle;
        return t;
    }
    // Everything is wired while the object is inactive, so activation meets a complete palette.
    // The starting width of 10 and x of 55 differ from the values the size test expects, which
    // shows that the palette really sets them, while y has to stay 7. With allowSwitchOff the
    // group accepts having no swatch on, as the no-match cases require.
    FeatureItemColorGrid* MakePalette() {
        auto* g = platform::GameObject::Create("Palette");
        g->SetActive(false);
        rect = g->AddComponent<platform::ui::RectTransform>();
        rect->sizeDelta = {10, 30};
        rect->anchoredPosition = {55, 7};
        g->AddComponent<platform::ui::ToggleGroup>()->allowSwitchOff = true;
        g->AddComponent<platform::ui::HorizontalLayoutGroup>()->spacing = 6;
        auto* palette = g->AddComponent<FeatureItemColorGrid>();
        palette->colorTogglePrefab = featureSwatch;
        background = platform::GameObject::Create("Background");
        palette->background = background;
        g->SetActive(true);
        return palette;
    }
    // An empty slot in the list reads as off. Since the result has one entry per created toggle,
    // comparing it with an expected vector checks the number of swatches too.
    static std::vector<bool> OnStates(const Tavimo::UI::Setup::ColorGrid& grid) {
        std::vector<bool> v;
        for (auto& t : grid.mCreatedToggles) v.push_back(t && t->mToggle->isOn);
        return v;
    }

    // These initialisers run while the fixture is constructed, before SetUp, so building a
    // template must not depend on anything SetUp prepares.
    std::shared_ptr<platform::GameObject> featureSwatch = SwatchTemplate<FeatureItemColorToggle>();
    std::shared_ptr<platform::GameObject> skinSwatch = SwatchTemplate<SkinColorItemToggle>();
    // Both stay null until MakePalette fills them.
    platform::ui::RectTransform* rect = nullptr;
    platform::GameObject* background = nullptr;
};

// The stored text preselects exactly the swatch whose colour prints as it, also under a comma-decimal locale.
TEST_F(ColorGridTest, PreselectsTheSwatchWhoseColourTextIsStored) {
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale object takes ownership of the facet, so it is not deleted here. The combined
    // locale has no name and cannot be relied on to switch the C library's locale as well, hence
    // the separate setlocale call.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Returns null and changes nothing when the system lacks this locale. The test then still runs
    // with the comma facet in the C++ locale.
    const char* cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        const char* name;
        Tavimo::Resources::Sex sex;
        const char* key;
        const char* stored;
        std::vector<bool> on;  // for swatches (100,69,47), (100,69,48), (1,2,3)
    };
    // Channels print as value / 255 with three decimals: 100 gives 0.392, 69 gives 0.271, 48 gives
    // 0.188 and 47 gives 0.184. One step in a channel is about 0.004, so neighbouring colours such
    // as the first two swatches still print differently.
    const Case cases[] = {
        {"female haircut (100,69,48)", Sex::female, "femalehaircutcolor", "RGBA(0.392, 0.271, 0.188, 1.000)", {false, true, false}},
        {"male key for a male avatar", Sex::male, "malehaircutcolor", "RGBA(0.392, 0.271, 0.188, 1.000)", {false, true, false}},
        {"the other sex's key does not count", Sex::male, "femalehaircutcolor", "RGBA(0.392, 0.271, 0.188, 1.000)", {false, false, false}},
        {"(100,69,47)", Sex::female, "femalehaircutcolor", "RGBA(0.392, 0.271, 0.184, 1.000)", {true, false, false}},
        {"same colour in another form is no match", Sex::female, "femalehaircutcolor", "RGBA(0.392,0.271,0.188,1)", {false, false, false}},
        {"comma decimals are no match", Sex::female, "femalehaircutcolor", "RGBA(0,392, 0,271, 0,188, 1,000)", {false, false, false}},
        {"nothing stored", Sex::female, "femaleeyebrowcolor", "RGBA(0.392, 0.271, 0.188, 1.000)", {false, false, false}},
    };
    FeatureItemColorGrid* palette = MakePalette();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Keys left by an earlier case would spoil the result: the third case is male and writes
        // just the female key, so the male key of the second case would still turn a swatch on.
        platform::Settings::DeleteAll();
        // The sex is part of the settings key, so it has to be set before the palette is built.
        Tavimo::Resources::CharacterProfile::instance().sex = k.sex;
        platform::Settings::SetString(k.key, k.stored);
        // The same palette serves all the cases. A rebuild has to replace the list of toggles,
        // since leftovers would make the state vector longer than three.
        palette->CreateColorWithColors({{100, 69, 47, 255}, {100, 69, 48, 255}, {1, 2, 3, 255}}, AssetType::haircut);
        EXPECT_EQ(OnStates(*palette), k.on);
        for (auto& t : palette->mCreatedToggles)
            EXPECT_EQ(static_cast<FeatureItemColorToggle*>(t.get())->MyAssetType, AssetType::haircut);
    }
    // The checks in the loop are EXPECTs, which do not return on a mismatch, so both locales are
    // put back even after a failed case.
    if (cLocale) std::setlocale(LC_ALL, "C");
    std::locale::global(previous);
}

// Turning a swatch on stores its colour text under its key; the skin key has no second "color". With the
// user's avatar present the colour reaches its profile too.
TEST_F(ColorGridTest, SwatchStoresItsColourUnderItsKey) {
    FeatureItemColorGrid* palette = MakePalette();
    palette->CreateColorWithColors({{100, 69, 48, 255}, {0, 0, 0, 255}}, AssetType::eyebrow);
    // No sex is set in this test, so the key's female prefix comes from the profile as Reset
    // leaves it.
    palette->mCreatedToggles[1]->mToggle->SetIsOn(true);
    EXPECT_EQ(platform::Settings::GetString("femaleeyebrowcolor"), "RGBA(0.000, 0.000, 0.000, 1.000)");

    auto* gridObject = platform::GameObject::Create("Skin grid");
    // This object is never activated, so its swatches come from the direct call below and not from
    // a list loaded at its start.
    gridObject->SetActive(false);
    gridObject->AddComponent<platform::ui::RectTransform>();
    gridObject->AddComponent<platform::ui::ToggleGroup>()->allowSwitchOff = true;
    auto* skin = gridObject->AddComponent<SkinColorItemGrid>();
    skin->colorTogglePrefab = skinSwatch;
    skin->CreateColorToggles({{243, 203, 202, 255}}, AssetType::skincolor);
    skin->mCreatedToggles[0]->mToggle->SetIsOn(true);
    EXPECT_EQ(platform::Settings::GetString("femaleskincolor"), "RGBA(0.953, 0.796, 0.792, 1.000)");
    // The type's own name already ends in "color". Appending the suffix as for eyebrows would have
    // produced this doubled key, which has to stay unset.
    EXPECT_EQ(platform::Settings::GetString("femaleskincolorcolor"), "");

    // A rebuild whose setting matches re-applies the colour to the avatar (its profile records it).
    auto* avatar = platform::GameObject::Create("Avatar")->AddComponent<Tavimo::Characters::Character>();
    // The user pointer is class-wide, so it is cleared again at the end of the test.
    Tavimo::Characters::Character::user = avatar;
    Tavimo::Resources::CharacterProfile::StartModification();
    // The setting still holds the black stored by the second swatch above. The rebuild therefore
    // matches {0, 0, 0} and not the first colour, and that is what the profile must record without
    // another tap.
    palette->CreateColorWithColors({{100, 69, 48, 255}, {0, 0, 0, 255}}, AssetType::eyebrow);
    const auto* f = Tavimo::Resources::CharacterProfile::instance().GetSelectedFeature(AssetType::eyebrow);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->color, (Color32{0, 0, 0, 255}));
    Tavimo::Characters::Character::user.reset();
}

TEST_F(ColorGridTest, PaletteWidthAndBackground) {
    FeatureItemColorGrid* palette = MakePalette();
    palette->CreateColorWithColors({{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}}, AssetType::mouth);
    EXPECT_TRUE(background->activeSelf());
    // The width counts a gap after the last swatch as well: (40 + 6) * 3 = 138, not 132.
    EXPECT_FLOAT_EQ(rect->rect().width, (40 + 6) * 3);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 7);
    ASSERT_EQ(palette->transform()->childCount(), 3);

    palette->CreateColorWithColors({}, AssetType::mouth);
    EXPECT_FALSE(background->activeSelf());
    EXPECT_TRUE(palette->mCreatedToggles.empty());
    // The list of toggles empties at once, but the destroyed children leave the transform only
    // when a frame has passed.
    Frames(1);
    EXPECT_EQ(palette->transform()->childCount(), 0) << "the old swatches are destroyed";

    palette->CreateColorWithColors({{1, 1, 1, 255}}, AssetType::mouth);
    // Clear has to remove the swatches by itself, without a rebuild following it.
    palette->Clear();
    Frames(1);
    EXPECT_EQ(palette->transform()->childCount(), 0);
}

class SkinGridTest : public ColorGridTest {
protected:
    // The first entry gives its channels as strings and the second as numbers, and both must yield
    // a swatch. The second colour is the one the preselection test stores.
    static constexpr const char* kSkinList = R"({"info":[{"r":"243","g":"203","b":"202","a":"255"},{"r":100,"g":69,"b":48,"a":255}]})";

    // Plain pointers into the scene that own nothing. They dangle once Destroy has run.
    struct Skin {
        platform::GameObject* object = nullptr;
        SkinColorItemGrid* grid = nullptr;
        platform::GameObject* loading = nullptr;
        platform::GameObject* retry = nullptr;
        platform::GameObject* blocker = nullptr;
        platform::GameObject* panel = nullptr;
    };
    // Activation comes last, when all the references are set. Cache, server answer and
    // reachability must be in place before this is called. Loading, retry and blocker start hidden
    // and the colour panel starts visible, so a change in any of them is the grid's doing.
    Skin MakeSkin() {
        Skin s;
        s.object = platform::GameObject::Create("Skin grid");
        s.object->SetActive(false);
        s.object->AddComponent<platform::ui::RectTransform>();
        s.object->AddComponent<platform::ui::ToggleGroup>()->allowSwitchOff = true;
        auto* layout = s.object->AddComponent<Tavimo::UI::MixedLayoutGroup>();
        layout->gridWidth = 100;
        s.grid = s.object->AddComponent<SkinColorItemGrid>();
        s.grid->colorTogglePrefab = skinSwatch;
        s.loading = platform::GameObject::Create("Loading");
        s.loading->SetActive(false);
        s.retry = platform::GameObject::Create("Retry");
        s.retry->SetActive(false);
        s.blocker = platform::GameObject::Create("Blocker");
        s.blocker->SetActive(false);
        s.panel = platform::GameObject::Create("Colour panel");
        s.grid->ReqestLoadingGameObject = s.loading;
        s.grid->TapTORetryBtObj = s.retry;
        s.grid->downloadingWindowBlocker = s.blocker;
        s.grid->colorSelectionPanelObj = s.panel;
        s.object->SetActive(true);
        return s;
    }
    // The helper objects are not children of the grid, so they are destroyed one by one. Immediate
    // destruction keeps them out of the next case without running a frame.
    void Destroy(Skin& s) {
        for (auto* o : {s.object, s.loading, s.retry, s.blocker, s.panel}) platform::DestroyImmediate(o);
    }
};

// Where the skin grid's swatches come from at its start, online and offline, with and without a cache.
// Offline, a cached list counts: the grid shows it instead of the retry button.
TEST_F(SkinGridTest, StartBuildsFromCacheOrServerAndOffersRetryOnlyWithNothing) {
    struct Case {
        const char* name;
        bool online;
        const char* cache;  // null: none
        int requests;
        size_t swatches;
        bool retry;
    };
    // An empty object is a cache file without any entries. Offline it ends like a missing file,
    // with no swatches and the retry button.
    const Case cases[] = {
        {"online, nothing cached", true, nullptr, 1, 2, false},
        {"online, cached", true, kSkinList, 0, 2, false},
        {"offline, cached", false, kSkinList, 0, 2, false},
        {"offline, nothing cached", false, nullptr, 0, 0, true},
        {"offline, empty cache", false, "{}", 0, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fake->ClearRequests();
        // The first case makes the grid write a cache file, which would otherwise feed the later
        // cases that expect none. Removing a file that does not exist is no error.
        std::filesystem::remove(CachePath("female", "skincolor"));
        if (k.cache) WriteCache("female", "skincolor", k.cache);
        AnswerList(OrderedJson::parse(kSkinList));
        platform::App::SetInternetReachability(k.online ? platform::NetworkReachability::ReachableViaLocalAreaNetwork
                                                        : platform::NetworkReachability::NotReachable);
        Skin s = MakeSkin();
        // One frame is enough for the start to send its request but not for the reply to be
        // handled, so the loading look can be seen here. The further frames below let the reply
        // arrive.
        Frames(1);  // start
        EXPECT_EQ(s.loading->activeSelf(), k.requests > 0) << "loading shows only while the list is asked for";
        Frames(7);
        EXPECT_EQ(ListRequests(), k.requests);
        if (k.requests) {
            ASSERT_EQ(fake->Requests().back().form.front(), (std::pair<std::string, std::string>{"type", "skincolor"}));
            EXPECT_EQ(ReadCache("female", "skincolor"), OrderedJson::parse(kSkinList).dump());
        }
        EXPECT_EQ(s.grid->mCreatedToggles.size(), k.swatches);
        EXPECT_EQ(s.retry->activeSelf(), k.retry);
        EXPECT_FALSE(s.loading->activeSelf());
        EXPECT_FALSE(s.panel->activeSelf()) << "the feature colour panel hides while the skin grid is used";
        EXPECT_TRUE(s.blocker->activeSelf());
        // Expected even offline with nothing cached, unlike the feature grid, whose test expects
        // this flag to stay false in that case.
        EXPECT_TRUE(s.grid->isalreadyStart);
        if (k.swatches == 2) {
            // Laid out by the flow layout: the second swatch (40 wide) still fits the 100-wide row.
            EXPECT_FLOAT_EQ(s.grid->mCreatedToggles[1]->GetComponent<platform::ui::RectTransform>()->anchoredPosition.x, 40);
        }
        Destroy(s);
    }
}

// The stored skin colour preselects its swatch; disabling hides the blocker; a failed request with nothing
// held offers the retry; the tab shows and hides the grid.
TEST_F(SkinGridTest, PreselectionBlockerFailureAndTab) {
    // This is the text of (100, 69, 48), the second entry of the cached list, hence {false, true}
    // below.
    platform::Settings::SetString("femaleskincolor", "RGBA(0.392, 0.271, 0.188, 1.000)");
    WriteCache("female", "skincolor", kSkinList);
    Skin s = MakeSkin();
    Frames(2);
    EXPECT_EQ(OnStates(*s.grid), (std::vector<bool>{false, true}));
    // The blocker has to go in the same call, as no frame runs before the check. It also leaves
    // the grid hidden, so the tab below has something to show.
    s.object->SetActive(false);
    EXPECT_FALSE(s.blocker->activeSelf());

    auto* tabObject = platform::GameObject::Create("Skin tab");
    auto* toggle = tabObject->AddComponent<platform::ui::Toggle>();
    toggle->isOn = false;
    tabObject->AddComponent<SkinColorToggle>()->grid = s.grid;
    // Lets the tab start while its toggle is off, so that the switch that follows is a real
    // change.
    Frames(1);
    toggle->SetIsOn(true);
    EXPECT_TRUE(s.object->activeSelf());
    EXPECT_TRUE(s.blocker->activeSelf());
    toggle->SetIsOn(false);
    EXPECT_FALSE(s.object->activeSelf());
    Destroy(s);

    // A failure with nothing held offers the retry; the top bar's retry then asks again and builds the grid.
    auto* barObject = platform::GameObject::Create("Top bar");
    barObject->SetActive(false);
    auto* bar = barObject->AddComponent<Tavimo::UI::Setup::TopBar>();
    bar->SetEnabled(false);  // found by name; its edit is not started here
    barObject->SetActive(true);
    // The list cached for the first half would satisfy the new grid without a request, and the
    // failure would never happen.
    std::filesystem::remove(CachePath("female", "skincolor"));
    fake->Answer(kListUrl, platform::FakeHttpAnswer::Status(500, "Internal Server Error", "x"));
    Skin f = MakeSkin();
    Frames(8);
    EXPECT_TRUE(f.retry->activeSelf());
    EXPECT_FALSE(f.loading->activeSelf());
    EXPECT_TRUE(f.grid->mCreatedToggles.empty());
    EXPECT_EQ(bar->CurrentSkinColorItemGrid.get(), f.grid);
    // The good answer must replace the 500 before the click, since the click sends the new
    // request.
    AnswerList(OrderedJson::parse(kSkinList));
    bar->ClickRetry();
    // The look changes within the click itself, before any frame has run.
    EXPECT_TRUE(f.loading->activeSelf());
    EXPECT_FALSE(f.retry->activeSelf());
    Frames(8);
    EXPECT_EQ(f.grid->mCreatedToggles.size(), 2u);
    EXPECT_FALSE(f.loading->activeSelf());
}

// The grid raises its class-wide events when enabled and disabled.
TEST_F(SkinGridTest, EnableAndDisableEvents) {
    int enabled = 0, disabled = 0;
    // The events are static and outlive the test, while the handlers hold references to local
    // counters. Both must be unsubscribed before the counters go out of scope, or a later grid
    // would call into dead variables.
    auto e = SkinColorItemGrid::onEnableEvent.Subscribe([&] { ++enabled; });
    auto d = SkinColorItemGrid::onDisableEvent.Subscribe([&] { ++disabled; });
    WriteCache("female", "skincolor", kSkinList);
    Skin s = MakeSkin();
    Frames(1);
    s.object->SetActive(false);
    s.object->SetActive(true);
    // MakeSkin's own activation raises the first enable and the reactivation the second, with one
    // disable between them.
    EXPECT_EQ(enabled, 2);
    EXPECT_EQ(disabled, 1);
    SkinColorItemGrid::onEnableEvent.Unsubscribe(e);
    SkinColorItemGrid::onDisableEvent.Unsubscribe(d);
    Destroy(s);
}

}  // namespace
