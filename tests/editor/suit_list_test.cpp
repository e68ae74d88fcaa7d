// The suit lists of the clothes page: the category list with its sliding panel of suits, the flat grid, the
// list cache and request rules, and the retry look.
#include <gtest/gtest.h>

#include "assets/DownLoadIconImage.h"
#include "editor/CellTemplates.h"
#include "editor/DownLoadSuit.h"
#include "editor/SuitLists.h"
#include "platform/Resources.h"
#include "platform/ui/Layout.h"
#include "tests/editor/EditorFixture.h"

using namespace editortest;
using QFrame::OrderedJson;
using Tavimo::UI::Setup::TopBar;

namespace {

// Builds the clothes page in its two layouts from cell templates, answers the list request from a
// fake server and checks cells, sizes, cache, selection and retry. A test sets the answer, and the
// cache or saved suit if it needs one, before it makes a page, because activating the page starts
// the list. It then steps frames so the reply can arrive and reads the result from the objects. In
// the category layout the suits appear once initData or a tap names a category, while the flat
// layout fills its grid by itself.
constexpr const char* kSuitListUrl = "http://api.test/v1/get_suit_list_info";

// A category entry gives its own name as parent_name. That name returns as suitTypeId on its cell
// and as suitClassifyType on its suits.
OrderedJson Category(const std::string& name) {
    return {{"uid", ""}, {"res_name", name}, {"new_icon", "http://cdn.test/" + name + ".png"}, {"icon_url", "http://cdn.test/" + name + ".png"},
            {"download_url_all", ""}, {"parent_name", name}};
}
// The uid ends up as the cell's featureId and the name as its assetBundleName. The download field
// joins two URLs with a comma, the ios one before the android one.
OrderedJson Suit(const std::string& uid, const std::string& name, const std::string& category) {
    return {{"uid", uid},
            {"res_name", name},
            {"new_icon", "http://cdn.test/" + name + ".png"},
            {"icon_url", "http://cdn.test/" + name + ".png"},
            {"download_url_all", "http://cdn.test/ios/" + name + ".zip,http://cdn.test/android/" + name + ".zip"},
            {"last_sup_app_version", "1.0.0"},
            {"extra_info", ""},
            {"parent_name", category}};
}
// [c1, suit of c1, suit of c2, c2]
const OrderedJson kSuits = {{"info", {Category("c1"), Suit("11", "g_s1", "c1"), Suit("12", "g_s2", "c2"), Category("c2")}}};

class SuitListTest : public EditorTest {
protected:
    void AnswerSuits(const OrderedJson& data) { fake->Answer(kSuitListUrl, platform::FakeHttpAnswer::Ok(Reply(data))); }
    // Counts by URL, so requests for anything else, such as icons, do not disturb the expected
    // numbers.
    int SuitRequests() const {
        int n = 0;
        for (const auto& r : fake->Requests())
            if (r.url == kSuitListUrl) ++n;
        return n;
    }

    // The category view: "Clothes/Types" (the category list) and "Clothes/Panel/Suits" with the question mark.
    struct CategoryPage {
        platform::GameObject* page = nullptr;
        SuitTypeInit* types = nullptr;
        SuitItemPlane* panel = nullptr;
        SuitItemData* suits = nullptr;
        platform::GameObject* questionMark = nullptr;
        platform::GameObject *loading = nullptr, *retry = nullptr;
    };
    // The page stays inactive while its parts are added and wired, and is switched on last, so
    // components start with their fields already set. A field set after the activation could come
    // too late for the list's first request.
    CategoryPage MakeCategoryPage() {
        CategoryPage p;
        p.page = platform::GameObject::Create("Clothes");
        p.page->SetActive(false);
        p.loading = platform::GameObject::Create("Loading", &p.page->transform());
        p.retry = platform::GameObject::Create("Retry", &p.page->transform());
        auto* typesObject = platform::GameObject::Create("Types", &p.page->transform());
        // The 7 is a deliberate offset: the category list must bring x back to 0 when it sizes
        // itself, and must leave y at 30.
        typesObject->AddComponent<platform::ui::RectTransform>()->anchoredPosition = {7, 30};
        typesObject->AddComponent<platform::ui::ToggleGroup>();
        // This spacing enters the expected height: two categories of 150 + 10 each, plus 40, make
        // 360.
        typesObject->AddComponent<platform::ui::VerticalLayoutGroup>()->spacing = 10;
        p.types = typesObject->AddComponent<SuitTypeInit>();
        p.types->TypeItemObj = platform::Resources::LoadTemplate(EditorCells::SUIT_TYPE_CELL_TEMPLATE);
        p.types->ReqestLoadingGameObject = p.loading;
        p.types->TapTORetryBtObj = p.retry;
        auto* panelObject = platform::GameObject::Create("Panel", &p.page->transform());
        // Starts where back() leaves the panel, so the first tap slides it over the full distance.
        panelObject->AddComponent<platform::ui::RectTransform>()->anchoredPosition = {SuitItemPlane::HIDDEN_X, 0};
        p.questionMark = platform::GameObject::Create("QuestionMark", &panelObject->transform());
        // The height of 60 is part of the suit list's expected height when the question mark is
        // shown.
        p.questionMark->AddComponent<platform::ui::RectTransform>()->sizeDelta = {100, 60};
        auto* button = p.questionMark->AddComponent<platform::ui::Button>();
        auto* suitsObject = platform::GameObject::Create("Suits", &panelObject->transform());
        suitsObject->AddComponent<platform::ui::RectTransform>();
        // Lets the group stand with no suit selected.
        suitsObject->AddComponent<platform::ui::ToggleGroup>()->allowSwitchOff = true;
        suitsObject->AddComponent<platform::ui::VerticalLayoutGroup>()->spacing = 10;
        p.suits = suitsObject->AddComponent<SuitItemData>();
        p.suits->ToggleItemObj = platform::Resources::LoadTemplate(EditorCells::SUIT_ITEM_CELL_TEMPLATE);
        p.suits->suitTypeInit = p.types;
        p.suits->btnQuestionMark = button;
        p.panel = panelObject->AddComponent<SuitItemPlane>();
        p.panel->suitItemData = p.suits;
        p.panel->suitTypePlane = typesObject;
        p.page->SetActive(true);
        return p;
    }

    struct FlatPage {
        platform::GameObject* page = nullptr;
        SuitItemInit* grid = nullptr;
        platform::GameObject *loading = nullptr, *retry = nullptr;
    };
    // Same rule of wiring first and activating last as in MakeCategoryPage. The bar is optional;
    // with one, the grid makes itself the bar's CurrentSuitItemInit, which is how the bar's retry
    // finds it.
    FlatPage MakeFlatPage(TopBar* bar = nullptr) {
        FlatPage p;
        p.page = platform::GameObject::Create("Clothes");
        p.page->SetActive(false);
        p.loading = platform::GameObject::Create("Loading", &p.page->transform());
        p.retry = platform::GameObject::Create("Retry", &p.page->transform());
        auto* gridObject = platform::GameObject::Create("Suits", &p.page->transform());
        gridObject->AddComponent<platform::ui::RectTransform>();
        gridObject->AddComponent<platform::ui::ToggleGroup>()->allowSwitchOff = true;
        p.grid = gridObject->AddComponent<SuitItemInit>();
        p.grid->ToggleItemObj = platform::Resources::LoadTemplate(EditorCells::SUIT_ITEM_CELL_TEMPLATE);
        p.grid->LabelItemObj = platform::Resources::LoadTemplate(EditorCells::LABEL_ITEM_CELL_TEMPLATE);
        p.grid->ReqestLoadingGameObject = p.loading;
        p.grid->TapTORetryBtObj = p.retry;
        if (bar) p.grid->_topBar = bar;
        p.page->SetActive(true);
        return p;
    }
    // Collects suit cells in child order. Children without a DownLoadSuit, such as label cells,
    // are skipped, and so are inactive ones.
    static std::vector<DownLoadSuit*> SuitCells(platform::Component* list) {
        std::vector<DownLoadSuit*> out;
        platform::Transform* t = list->transform();
        for (int i = 0; i < t->childCount(); ++i)
            if (auto* d = t->GetChild(i)->gameObject()->GetComponent<DownLoadSuit>())
                if (t->GetChild(i)->gameObject()->activeSelf()) out.push_back(d);
        return out;
    }
};

}  // namespace

// [c1, suit of c1, suit of c2, c2]: two category cells in list order, c1 first; opening c1 shows its one suit
// and the question mark, opening c2 shows its one suit without it.
TEST_F(SuitListTest, CategoriesAndTheSuitsOfEach) {
    AnswerSuits(kSuits);
    CategoryPage p = MakeCategoryPage();
    Frames(6);
    ASSERT_EQ(p.types->mCreatedToggles.size(), 2u);
    EXPECT_EQ(p.types->mCreatedToggles[0]->suitTypeId, "c1");
    EXPECT_EQ(p.types->mCreatedToggles[1]->suitTypeId, "c2");
    EXPECT_EQ(p.types->mCreatedToggles[0]->imageUrl, "http://cdn.test/c1.png");
    // The first category matters beyond its position: c1 shows the question mark when opened and
    // c2 does not.
    EXPECT_EQ(p.types->firstSuitTypeName, "c1");
    // Compared as text, so the order of the keys in the cached list counts as well as the values.
    EXPECT_EQ(ReadCache("female", "suit"), kSuits.dump());
    // (150 + 10) x 2 + 40, width as it was, x back to 0.
    auto* rect = p.types->GetComponent<platform::ui::RectTransform>();
    EXPECT_FLOAT_EQ(rect->rect().height, 360);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 30);

    struct Case {
        const char* category;
        const char* suit;
        const char* uid;
        bool questionMark;
    };
    auto* suitsRect = p.suits->GetComponent<platform::ui::RectTransform>();
    // Taken before a category is opened, as the reference for the size that one suit must not
    // change.
    const float unsized = suitsRect->rect().height;
    // c1 comes round a second time to show that the question mark returns after c2 has hidden it.
    for (Case k : {Case{"c1", "g_s1", "11", true}, Case{"c2", "g_s2", "12", false}, Case{"c1", "g_s1", "11", true}}) {
        SCOPED_TRACE(k.category);
        p.suits->initData(k.category);
        EXPECT_FLOAT_EQ(suitsRect->rect().height, unsized);  // one suit: the list keeps its size
        auto cells = SuitCells(p.suits);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0]->assetBundleName, k.suit);
        EXPECT_EQ(cells[0]->featureId, k.uid);
        EXPECT_EQ(cells[0]->suitClassifyType, k.category);
        EXPECT_EQ(cells[0]->imageUrl, std::string("http://cdn.test/") + k.suit + ".png");
        EXPECT_EQ(p.questionMark->activeSelf(), k.questionMark);
        // The cells have to be gone without a frame in between, because the next row calls
        // initData straight away and expects exactly one cell.
        p.suits->ClearSuitItem();
        EXPECT_TRUE(SuitCells(p.suits).empty());
    }
}

// A tap on a category slides the panel in (x 0 after 0.3 s, linear) with that category's suits; back slides
// it out to 513, shows the categories again and removes the suits.
TEST_F(SuitListTest, PanelSlidesInOnACategoryAndOutOnBack) {
    // Two suits in one category, since a single suit would leave the list at its old size and the
    // height formula untested.
    const OrderedJson two = {{"info", {Category("c1"), Suit("11", "g_s1", "c1"), Suit("13", "g_s3", "c1")}}};
    AnswerSuits(two);
    CategoryPage p = MakeCategoryPage();
    Frames(6);
    ASSERT_EQ(p.types->mCreatedToggles.size(), 1u);
    auto* panelRect = p.panel->GetComponent<platform::ui::RectTransform>();
    // Switching the toggle on stands for the tap and opens the panel within the same call, so the
    // checks below need no frame.
    p.types->mCreatedToggles[0]->GetComponent<platform::ui::Toggle>()->SetIsOn(true);
    EXPECT_TRUE(p.panel->isShowItem);
    EXPECT_FALSE(p.types->gameObject()->activeSelf());
    EXPECT_EQ(SuitCells(p.suits).size(), 2u);
    // Two suits and the question mark: (150 + 10) x 2 + 20 + 60 + 45.
    EXPECT_FLOAT_EQ(p.suits->GetComponent<platform::ui::RectTransform>()->rect().height, 445);
    Frames(5);  // 5 / 30 s of 0.3 s
    // At 30 frames a second the slide takes 9 frames of 57 units each. After 5 frames 4/9 of 513
    // is left, about 228; the tolerance of 20 is less than one frame's travel.
    EXPECT_NEAR(panelRect->anchoredPosition.x, SuitItemPlane::HIDDEN_X * (1 - (5.0f / 30) / 0.3f), 20.0f);
    // 15 frames make 0.5 s, well past the 0.3 s, so this also shows that the panel stops at 0 and
    // does not overshoot.
    Frames(10);
    EXPECT_FLOAT_EQ(panelRect->anchoredPosition.x, 0);

    p.panel->back();
    EXPECT_FALSE(p.panel->isShowItem);
    EXPECT_TRUE(p.types->gameObject()->activeSelf());
    // The suits go at once, while the panel is still sliding out; the 12 frames that follow are
    // 0.4 s, enough for the slide to end.
    EXPECT_TRUE(SuitCells(p.suits).empty());
    Frames(12);
    EXPECT_FLOAT_EQ(panelRect->anchoredPosition.x, SuitItemPlane::HIDDEN_X);
}

// With a cached list the request is still sent, but its reply is not used: the cache is written back
// unchanged and the cells are those of the cache.
TEST_F(SuitListTest, CachedListOutlivesAReply) {
    // The names differ from those in kSuits, so a cell or cache text taken from the reply by
    // mistake would show up.
    const OrderedJson cached = {{"info", {Category("old"), Suit("1", "g_old", "old")}}};
    WriteCache("female", "suit", cached.dump());
    AnswerSuits(kSuits);
    struct Case {
        const char* name;
        bool flat;
    };
    for (Case k : {Case{"category list", false}, Case{"flat grid", true}}) {
        SCOPED_TRACE(k.name);
        // Both layouts share one fake server, so the first row's request must not count for the
        // second.
        fake->ClearRequests();
        platform::GameObject* page = nullptr;
        std::vector<std::string> names;
        if (k.flat) {
            FlatPage p = MakeFlatPage();
            // Keeping the page pointer is enough: the struct holds plain pointers, and the objects
            // live on until DestroyImmediate.
            page = p.page;
            Frames(6);
            for (auto* d : SuitCells(p.grid)) names.push_back(d->assetBundleName);
        } else {
            CategoryPage p = MakeCategoryPage();
            page = p.page;
            Frames(6);
            for (auto& d : p.types->mCreatedToggles) names.push_back(d->suitTypeId);
        }
        EXPECT_EQ(SuitRequests(), 1);
        ASSERT_FALSE(fake->Requests().empty());
        // The request asks for type "suit_new", although the cache entry is named "suit".
        EXPECT_EQ(fake->Requests().back().form.front(), (std::pair<std::string, std::string>{"type", "suit_new"}));
        EXPECT_EQ(ReadCache("female", "suit"), cached.dump());
        // The category list yields category names and the flat grid bundle names, so the same
        // cached list gives "old" in one and "g_old" in the other.
        EXPECT_EQ(names, std::vector<std::string>{k.flat ? "g_old" : "old"});
        platform::DestroyImmediate(page);
    }
}

// Any failure with nothing held hides the loading look and shows retry, for either layout; offline with
// nothing cached asks nothing and shows retry at once.
TEST_F(SuitListTest, FailureWithNothingHeldShowsRetry) {
    struct Case {
        const char* name;
        bool online;
        platform::FakeHttpAnswer answer;
        // How many list requests are expected; 0 for the offline row, whose good answer must never
        // be fetched.
        int requests;
    };
    const Case cases[] = {
        {"http error", true, platform::FakeHttpAnswer::Status(500, "Server Error", "oops"), 1},
        {"code other than 200", true, platform::FakeHttpAnswer::Ok(R"({"code":404,"data":null,"err_msg":"no"})"), 1},
        {"data not a list", true, platform::FakeHttpAnswer::Ok(R"({"code":200,"data":"x","err_msg":""})"), 1},
        {"no connection", true, platform::FakeHttpAnswer::NoResponse(), 1},
        {"offline", false, platform::FakeHttpAnswer::Ok(Reply(kSuits)), 0},
    };
    for (const Case& k : cases)
        for (bool flat : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (flat ? ", flat grid" : ", category list"));
            fake->ClearRequests();
            fake->Answer(kSuitListUrl, k.answer);
            // Set before the page is made, because the list looks at the network when it starts.
            // Each row sets it again, so an offline row does not affect a later one.
            platform::App::SetInternetReachability(k.online ? platform::NetworkReachability::ReachableViaLocalAreaNetwork
                                                            : platform::NetworkReachability::NotReachable);
            platform::GameObject *page, *loading, *retry;
            if (flat) {
                FlatPage p = MakeFlatPage();
                page = p.page, loading = p.loading, retry = p.retry;
            } else {
                CategoryPage p = MakeCategoryPage();
                page = p.page, loading = p.loading, retry = p.retry;
            }
            Frames(1);
            // One frame in, an online request is still pending and must show the loading look.
            // Offline nothing is pending, so the row goes straight to the final checks.
            if (k.online) {
                EXPECT_TRUE(loading->activeSelf());
            }
            Frames(8);
            EXPECT_EQ(SuitRequests(), k.requests);
            EXPECT_FALSE(loading->activeSelf());
            EXPECT_TRUE(retry->activeSelf());
            // A failed reply must not be stored, or the next start would take it for a held list.
            EXPECT_EQ(ReadCache("female", "suit"), "");
            platform::DestroyImmediate(page);
        }
}

// The flat grid: a label cell per category and a suit cell per suit, in list order, each suit carrying its
// "uid" (the asset id of the host's tap event); the top bar's retry reaches it.
TEST_F(SuitListTest, FlatGridCellsAndTheTopBarsRetry) {
    auto* barObject = platform::GameObject::Create("Bar");
    // The bar stays inactive throughout; the test calls its ClickRetry directly.
    barObject->SetActive(false);
    auto* bar = barObject->AddComponent<TopBar>();
    fake->Answer(kSuitListUrl, platform::FakeHttpAnswer::Status(500, "Server Error", "oops"));
    FlatPage p = MakeFlatPage(bar);
    Frames(6);
    EXPECT_EQ(bar->CurrentSuitItemInit.get(), p.grid);
    EXPECT_TRUE(p.retry->activeSelf());
    // One request so far makes the count of 2 after ClickRetry mean that the retry sent exactly
    // one more.
    ASSERT_EQ(SuitRequests(), 1);

    // Replaces the 500 answer for the same URL, so it must come before ClickRetry for the retry to
    // succeed.
    AnswerSuits(kSuits);
    bar->ClickRetry();
    EXPECT_EQ(SuitRequests(), 2);
    Frames(6);
    EXPECT_FALSE(p.retry->activeSelf());
    platform::Transform* t = p.grid->transform();
    std::vector<std::string> kinds;
    for (int i = 0; i < t->childCount(); ++i) {
        platform::GameObject* cell = t->GetChild(i)->gameObject();
        // The suit type is tried first, so a cell that answers to both types is listed as a suit.
        if (auto* d = cell->GetComponent<DownLoadSuit>()) kinds.push_back("suit " + d->assetBundleName + " " + d->featureId + " " + d->suitClassifyType);
        else if (cell->GetComponent<DownLoadIconImage>()) kinds.push_back("label " + cell->GetComponent<DownLoadIconImage>()->imageUrl);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"label http://cdn.test/c1.png", "suit g_s1 11 c1", "suit g_s2 12 c2",
                                               "label http://cdn.test/c2.png"}));
    EXPECT_EQ(ReadCache("female", "suit"), kSuits.dump());
    // A tap on a suit tells the host its asset id.
    platform::GameObject* cell = t->Find("g_s2")->gameObject();
    // The cell is found under its bundle name, and switching its toggle on sends the event without
    // a frame in between.
    cell->GetComponent<platform::ui::Toggle>()->SetIsOn(true);
    auto taps = host.CallsOf("_unityFeatureItemTapEvent");
    ASSERT_EQ(taps.size(), 1u);
    ASSERT_FALSE(taps[0].texts.empty());
    // Matches the raw text, including the space after the colon, so a change in how the event's
    // JSON is formatted breaks this check.
    EXPECT_NE(taps[0].texts[0].find("\"assetId\": \"12\""), std::string::npos) << taps[0].texts[0];

    // Disabling destroys the cells at once; enabling rebuilds them from the held list without a request.
    p.grid->gameObject()->SetActive(false);
    // Checked without stepping a frame, so cells merely queued for removal would still be counted.
    // Rebuilding gives 4 again, two labels and two suits, and the request count stays at 2.
    EXPECT_EQ(t->childCount(), 0);
    p.grid->gameObject()->SetActive(true);
    EXPECT_EQ(t->childCount(), 4);
    EXPECT_EQ(SuitRequests(), 2);
}

// The saved suit marks its cell in either layout.
TEST_F(SuitListTest, SavedSuitIsMarked) {
    // The key is the sex followed by "suit". The value is the suit's URL list with the bundle name
    // after a last comma, here "g_s2".
    platform::Settings::SetString("femalesuit", "http://cdn.test/ios/g_s2.zip,http://cdn.test/android/g_s2.zip,g_s2");
    // The cached list supplies the cells; the answer below serves the request that is sent even
    // so.
    WriteCache("female", "suit", kSuits.dump());
    AnswerSuits(kSuits);
    FlatPage flat = MakeFlatPage();
    Frames(4);
    std::vector<std::string> on;
    for (auto* d : SuitCells(flat.grid))
        if (d->GetComponent<platform::ui::Toggle>()->isOn) on.push_back(d->assetBundleName);
    // Comparing the whole vector also proves that g_s1 is not marked.
    EXPECT_EQ(on, std::vector<std::string>{"g_s2"});
    platform::DestroyImmediate(flat.page);

    CategoryPage p = MakeCategoryPage();
    Frames(4);
    // The category layout has no suit cells until a category is opened, so c2, which holds g_s2,
    // must be opened before its mark can be read.
    p.suits->initData("c2");
    auto cells = SuitCells(p.suits);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(cells[0]->GetComponent<platform::ui::Toggle>()->isOn);
}
