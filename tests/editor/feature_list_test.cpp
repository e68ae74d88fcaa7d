// The feature grid's list cache and request rules, its retry look, its colour panel, and the tab row.
#include <gtest/gtest.h>

#include "editor/FeatureTabs.h"
#include "frame/FileUtility.h"
#include "frame/MixedLayoutGroup.h"
#include "tests/editor/EditorFixture.h"

using namespace editortest;
using QFrame::OrderedJson;

namespace {

const OrderedJson kHaircuts = OrderedJson::parse(R"({"info":[{"uid":"7","res_name":"g_hair_a082","download_url_all":"i,a,g_hair_a082"}],
  "color":[{"r":"12.9","g":34,"b":"255","a":"255"}]})");

class FeatureListTest : public EditorTest {};

// Online without a cache: loading shows, the reply builds the page and is written to the cache of the
// avatar's sex and the grid's feature, as compact JSON.
TEST_F(FeatureListTest, OnlineWithoutCacheRequestsAndWritesTheCacheOfSexAndFeature) {
    struct Case {
        Sex sex;
        const char* sexName;
        const char* other;
    };
    for (Case k : {Case{Sex::female, "female", "male"}, Case{Sex::male, "male", "female"}}) {
        SCOPED_TRACE(k.sexName);
        fake->ClearRequests();
        Tavimo::Resources::CharacterProfile::instance().sex = k.sex;
        AnswerList(kHaircuts);
        Page p = MakePage(AssetType::haircut);
        Frames(1);  // start
        EXPECT_EQ(ListRequests(), 1);
        ASSERT_EQ(fake->Requests().back().form.front(), (std::pair<std::string, std::string>{"type", "haircut"}));
        EXPECT_TRUE(p.loading->activeSelf());
        EXPECT_FALSE(p.retry->activeSelf());
        Frames(5);
        EXPECT_FALSE(p.loading->activeSelf());
        EXPECT_EQ(ReadCache(k.sexName, "haircut"), kHaircuts.dump());
        EXPECT_FALSE(std::filesystem::exists(CachePath(k.other, "haircut")));
        ASSERT_EQ(p.palette->creates, 1);
        EXPECT_EQ(p.palette->colors, (std::vector<platform::Color32>{{12, 34, 255, 255}}));
        platform::DestroyImmediate(p.page);
        std::filesystem::remove(CachePath(k.sexName, "haircut"));
    }
}

// A cache file means no request, online or not; offline without one shows the retry button and asks nothing.
TEST_F(FeatureListTest, CacheMeansNoRequestOfflineWithoutCacheShowsRetry) {
    struct Case {
        const char* name;
        bool online;
        bool cached;
        int requests;
        bool retry;
    };
    const Case cases[] = {
        {"online, cached", true, true, 0, false},
        {"offline, cached", false, true, 0, false},
        {"offline, nothing cached", false, false, 0, true},
        {"online, nothing cached", true, false, 1, false},
    };
    AnswerList(kHaircuts);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fake->ClearRequests();
        std::filesystem::remove(CachePath("female", "haircut"));
        if (k.cached) WriteCache("female", "haircut", kHaircuts.dump());
        platform::App::SetInternetReachability(k.online ? platform::NetworkReachability::ReachableViaLocalAreaNetwork
                                                        : platform::NetworkReachability::NotReachable);
        Page p = MakePage(AssetType::haircut);
        Frames(8);
        EXPECT_EQ(ListRequests(), k.requests);
        EXPECT_EQ(p.retry->activeSelf(), k.retry);
        EXPECT_FALSE(p.loading->activeSelf());
        if (k.retry) {
            EXPECT_FALSE(p.colorPanel->activeSelf());
            EXPECT_FALSE(p.grid->isalreadyStart);
        } else {
            EXPECT_TRUE(p.grid->ResultjsonData.has_value());
        }
        platform::DestroyImmediate(p.page);
    }
}

// An empty object in the cache counts as a cache at the start, but a re-enabled page asks again; text that
// is not JSON is no cache at all.
TEST_F(FeatureListTest, EmptyObjectCacheIsAskedAgainOnReEnableAndBrokenCacheIsNoCache) {
    AnswerList(kHaircuts);
    WriteCache("female", "haircut", "{}");
    Page p = MakePage(AssetType::haircut);
    Frames(3);
    EXPECT_EQ(ListRequests(), 0);
    p.page->SetActive(false);
    p.page->SetActive(true);
    EXPECT_TRUE(p.loading->activeSelf());
    Frames(5);
    EXPECT_EQ(ListRequests(), 1);
    EXPECT_EQ(ReadCache("female", "haircut"), kHaircuts.dump());
    platform::DestroyImmediate(p.page);

    fake->ClearRequests();
    WriteCache("female", "glass", "{\"info\": [");
    platform::App::SetInternetReachability(platform::NetworkReachability::NotReachable);
    Page q = MakePage(AssetType::glass);
    Frames(2);
    EXPECT_TRUE(q.retry->activeSelf()) << "a damaged cache is no cache: offline, the page offers the retry";
}

// Any failure that leaves nothing held shows the retry button and hides the loading look: an HTTP error, a
// code other than 200, a reply whose data is not a list.
TEST_F(FeatureListTest, FailedRequestWithNothingHeldShowsRetry) {
    struct Case {
        const char* name;
        platform::FakeHttpAnswer answer;
    };
    const Case cases[] = {
        {"HTTP 500", platform::FakeHttpAnswer::Status(500, "Internal Server Error", "oops")},
        {"code 404", platform::FakeHttpAnswer::Ok(R"({"code":404,"data":null,"err_msg":"no such type"})")},
        {"no response", platform::FakeHttpAnswer::NoResponse()},
        {"data not a list", platform::FakeHttpAnswer::Ok(R"({"code":200,"data":"busy","err_msg":""})")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fake->Answer(kListUrl, k.answer);
        Page p = MakePage(AssetType::haircut);
        Frames(1);
        EXPECT_TRUE(p.loading->activeSelf());
        Frames(6);
        EXPECT_FALSE(p.loading->activeSelf());
        EXPECT_TRUE(p.retry->activeSelf());
        EXPECT_FALSE(p.grid->HoldsList());
        EXPECT_FALSE(std::filesystem::exists(CachePath("female", "haircut")));
        platform::DestroyImmediate(p.page);
    }
}

// A failure while a list is held keeps the page as it is.
TEST_F(FeatureListTest, FailedRetryWhileAListIsHeldKeepsThePage) {
    WriteCache("female", "haircut", kHaircuts.dump());
    Page p = MakePage(AssetType::haircut);
    Frames(2);
    fake->Answer(kListUrl, platform::FakeHttpAnswer::Status(503, "Unavailable", ""));
    p.grid->requestFeatureItemData();
    Frames(6);
    EXPECT_FALSE(p.retry->activeSelf());
    EXPECT_TRUE(p.grid->HoldsList());
}

// A reply for a grid destroyed meanwhile reaches nobody.
TEST_F(FeatureListTest, ReplyAfterThePageIsGoneIsDropped) {
    AnswerList(kHaircuts);
    Page p = MakePage(AssetType::haircut);
    Frames(1);
    ASSERT_EQ(ListRequests(), 1);
    platform::DestroyImmediate(p.page);
    Frames(6);
    EXPECT_FALSE(std::filesystem::exists(CachePath("female", "haircut")));
}

// The cache is replaced only once the new text is complete: a crash before the rename keeps the old list.
TEST_F(FeatureListTest, CacheWriteNeverLeavesHalfAList) {
    WriteCache("female", "haircut", "{\"info\":[]}");
    Utils::FileUtility::beforeDurableRename = [](const std::filesystem::path&) { throw std::runtime_error("power cut"); };
    EXPECT_FALSE(ServerListCache::Write("female", "haircut", kHaircuts));
    Utils::FileUtility::beforeDurableRename = nullptr;
    EXPECT_EQ(ReadCache("female", "haircut"), "{\"info\":[]}");
    EXPECT_TRUE(ServerListCache::Write("female", "haircut", kHaircuts));
    EXPECT_EQ(ReadCache("female", "haircut"), kHaircuts.dump());
    EXPECT_EQ(ServerListCache::Path("female", "../x"), "");
}

// Which pages show the colour panel, by feature and by the selected item's colour flag.
TEST_F(FeatureListTest, ColorPanelByFeatureAndFlag) {
    struct Case {
        AssetType type;
        const char* flag;
        bool shown;
    };
    const Case cases[] = {
        {AssetType::haircut, "0", true},  {AssetType::eyebrow, "", true},  {AssetType::head, "1", false},
        {AssetType::eyeshape, "1", false}, {AssetType::glass, "1", true},  {AssetType::glass, "0", false},
        {AssetType::eyeball, "1", true},  {AssetType::mouth, "0", false}, {AssetType::beard, "1", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Tavimo::Resources::ToString(k.type) + " " + k.flag);
        Page p = MakePage(k.type, false);
        p.grid->ShowEyeBallOrGlassColorSelectPanel(k.flag);
        p.grid->ShowColorSelectPanal();
        EXPECT_EQ(p.colorPanel->activeSelf(), k.shown);
        platform::DestroyImmediate(p.page);
    }
}

TEST_F(FeatureListTest, ColorFlagExceptions) {
    struct Case {
        AssetType type;
        const char* name;
        const char* isColor;
        const char* flag;
    };
    const Case cases[] = {
        {AssetType::glass, "g_glasses_a000", "1", "0"}, {AssetType::glass, "g_glasses_a003", "1", "1"},
        {AssetType::beard, "b_beard_a000", "1", "0"},   {AssetType::beard, "b_beard_a0001", "1", "1"},
        {AssetType::haircut, "g_hair_a082", "1", ""},
    };
    for (const Case& k : cases) {
        Page p = MakePage(k.type, false);
        EXPECT_EQ(p.grid->ColorFlagOf(OrderedJson{{"res_name", k.name}, {"is_color", k.isColor}}), k.flag) << k.name;
        platform::DestroyImmediate(p.page);
    }
}

// A list without "color" leaves the palette alone; an empty "color" array empties it.
TEST_F(FeatureListTest, PaletteFromTheListsColors) {
    Page p = MakePage(AssetType::haircut, false);
    p.grid->ResultjsonData = OrderedJson::parse(R"({"info":[]})");
    p.grid->InitFeatureColors();
    EXPECT_EQ(p.palette->creates, 0);
    p.grid->ResultjsonData = OrderedJson::parse(R"({"color":[]})");
    p.grid->InitFeatureColors();
    EXPECT_EQ(p.palette->creates, 1);
    EXPECT_TRUE(p.palette->colors.empty());
    EXPECT_EQ(FeatureItemInit::ColorOf(OrderedJson::parse(R"({"r":"300","g":-4,"b":"x","a":"128.99"})")),
              (platform::Color32{255, 0, 0, 128}));
}

// Registration with the top bar: the grid that ran its retry check last is the top bar's feature grid.
TEST_F(FeatureListTest, GridRegistersWithTheTopBarByName) {
    auto* barObject = platform::GameObject::Create("Top bar");
    barObject->SetActive(false);
    auto* bar = barObject->AddComponent<Tavimo::UI::Setup::TopBar>();
    bar->SetEnabled(false);  // found by name; its edit is not started here
    barObject->SetActive(true);
    WriteCache("female", "head", R"({"info":[]})");
    WriteCache("female", "mouth", R"({"info":[]})");
    Page a = MakePage(AssetType::head);
    Page b = MakePage(AssetType::mouth);
    Frames(1);
    EXPECT_EQ(bar->currentFeatureItemInit.get(), b.grid);
    a.page->SetActive(false);
    a.page->SetActive(true);
    EXPECT_EQ(bar->currentFeatureItemInit.get(), a.grid);
}

// The tab row hides the tabs the sex lacks and is sized for every tab: 10 x W + 50 x 9.
TEST_F(FeatureListTest, TabRowHidesOtherSexTabsAndKeepsWidthForAll) {
    auto* row = platform::GameObject::Create("Row");
    row->SetActive(false);
    auto* rowRect = row->AddComponent<platform::ui::RectTransform>();
    rowRect->sizeDelta = {10, 80};
    auto* tabs = row->AddComponent<FeatureGrid>();
    const AssetType types[] = {AssetType::head,  AssetType::haircut, AssetType::eyebrow,  AssetType::eyeball,
                               AssetType::glass, AssetType::mouth,   AssetType::beard,    AssetType::eyeshape,
                               AssetType::eyemakeup, AssetType::eyelash};
    std::vector<FeatureToggle*> made;
    for (AssetType t : types) {
        auto* tab = platform::GameObject::Create(Tavimo::Resources::ToString(t), &row->transform());
        tab->AddComponent<platform::ui::RectTransform>()->sizeDelta = {120, 80};
        tab->AddComponent<platform::ui::Toggle>()->isOn = false;
        auto* ft = tab->AddComponent<FeatureToggle>();
        ft->bodyPart = t;
        made.push_back(ft);
        tabs->femaleTypes.push_back(t);
        if (t != AssetType::eyemakeup && t != AssetType::eyelash) tabs->maleTypes.push_back(t);
    }
    tabs->femaleTypes.erase(std::find(tabs->femaleTypes.begin(), tabs->femaleTypes.end(), AssetType::beard));
    Tavimo::Resources::CharacterProfile::instance().sex = Sex::male;
    row->SetActive(true);
    Frames(1);
    EXPECT_FALSE(made[8]->gameObject()->activeSelf());
    EXPECT_FALSE(made[9]->gameObject()->activeSelf());
    EXPECT_TRUE(made[6]->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(rowRect->rect().width, 10 * 120 + 450);
    EXPECT_FLOAT_EQ(rowRect->rect().height, 80);
}

// A tab shows its page while on and becomes the selected tab, raising the class-wide event once.
TEST_F(FeatureListTest, TabShowsItsPageAndTracksTheSelection) {
    auto* group = platform::GameObject::Create("Tabs")->AddComponent<platform::ui::ToggleGroup>();
    FeatureToggle* tab[2];
    platform::GameObject* page[2];
    for (int i = 0; i < 2; ++i) {
        page[i] = platform::GameObject::Create("Page" + std::to_string(i));
        auto* obj = platform::GameObject::Create("Tab" + std::to_string(i), &group->gameObject()->transform());
        auto* t = obj->AddComponent<platform::ui::Toggle>();
        t->isOn = i == 0;
        t->SetGroup(group);
        tab[i] = obj->AddComponent<FeatureToggle>();
        tab[i]->grid = page[i]->AddComponent<platform::ui::RectTransform>();
    }
    int raised = 0;
    FeatureToggle::onSelectionUpdate.Subscribe([&] { ++raised; });
    Frames(1);
    EXPECT_EQ(FeatureToggle::selectedFeature(), tab[0]);
    tab[1]->GetComponent<platform::ui::Toggle>()->SetIsOn(true);
    EXPECT_FALSE(page[0]->activeSelf());
    EXPECT_TRUE(page[1]->activeSelf());
    EXPECT_EQ(FeatureToggle::selectedFeature(), tab[1]);
    EXPECT_EQ(raised, 1);
    FeatureToggle::onSelectionUpdate.Clear();
}

}  // namespace

#include "assets/DownLoadIconImage.h"
#include "editor/CellTemplates.h"
#include "platform/Resources.h"

namespace {

class FeatureCellsTest : public EditorTest {
protected:
    Page CellPage(AssetType type) {
        Page p = MakePage(type, false);
        p.grid->ToggleItemObj = platform::Resources::LoadTemplate(EditorCells::FEATURE_ITEM_CELL_TEMPLATE);
        p.grid->LabelItemObj = platform::Resources::LoadTemplate(EditorCells::LABEL_ITEM_CELL_TEMPLATE);
        return p;
    }
    static std::vector<platform::GameObject*> Cells(const Page& p) {
        std::vector<platform::GameObject*> out;
        for (int i = 0; i < p.gridObject->transform().childCount(); ++i) {
            auto* g = p.gridObject->transform().GetChild(i)->gameObject();
            if (g->activeSelf()) out.push_back(g);
        }
        return out;
    }
};

const char* const kList = R"({"info":[
  {"uid":"1","res_name":"Short","download_url_all":"","icon_url":"http://i/t.png"},
  {"uid":"2","res_name":"g_hair_a082","download_url_all":"http://i/a082,http://a/a082","icon_url":"http://i/82.png","res_version":"3","last_sup_app_version":"1.0.0"},
  {"uid":"3","res_name":"Long","download_url_all":"http://only-one","icon_url":"http://i/l.png"},
  {"uid":"4","res_name":"g_hair_a083","download_url_all":"http://i/a083,http://a/a083","icon_url":"http://i/83.png"}]})";

// Entries without this platform's URL become title cells showing their name, outside the toggle group; the
// others are item cells carrying the entry's fields.
TEST_F(FeatureCellsTest, TitleCellsAndItemCellsFromTheList) {
    ASSERT_TRUE(platform::Resources::LoadTemplate(EditorCells::FEATURE_ITEM_CELL_TEMPLATE));
    WriteCache("female", "haircut", kList);
    Page p = CellPage(AssetType::haircut);
    p.page->SetActive(true);
    Frames(2);
    auto cells = Cells(p);
    ASSERT_EQ(cells.size(), 4u);
    struct Expect {
        bool title;
        const char* name;
    };
    const Expect expect[] = {{true, "Short"}, {false, "g_hair_a082"}, {true, "Long"}, {false, "g_hair_a083"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expect[i].name);
        auto* d = cells[i]->GetComponent<DownLoadIconImage>();
        ASSERT_TRUE(d);
        auto* toggle = cells[i]->GetComponent<platform::ui::Toggle>();
        EXPECT_EQ(toggle != nullptr, !expect[i].title);
        if (expect[i].title) {
            ASSERT_TRUE(d->titleLb);
            EXPECT_EQ(d->titleLb->text, expect[i].name);
        } else {
            EXPECT_EQ(d->assetBundleName, expect[i].name);
            EXPECT_EQ(toggle->group.get(), p.gridObject->GetComponent<platform::ui::ToggleGroup>());
            EXPECT_EQ(d->CurrentAssetType, AssetType::haircut);
        }
    }
    auto* d = cells[1]->GetComponent<DownLoadIconImage>();
    EXPECT_EQ(d->featureId, "2");
    EXPECT_EQ(d->rs_version, "3");
    EXPECT_EQ(d->last_version, "1.0.0");
    EXPECT_EQ(d->assetBundleUrlAll, "http://i/a082,http://a/a082");
    EXPECT_EQ(d->imageUrl, "http://i/82.png");
}

// The saved choice turns its cell on, whether the setting is the full item value or the bundle name alone;
// the mark puts nothing on the avatar and tells the host nothing.
TEST_F(FeatureCellsTest, SavedChoiceIsPreselected) {
    for (const char* saved : {"http://i/a083,http://a/a083,g_hair_a083", "g_hair_a083"}) {
        SCOPED_TRACE(saved);
        platform::Settings::SetString("femalehaircut", saved);
        WriteCache("female", "haircut", kList);
        Page p = CellPage(AssetType::haircut);
        p.page->SetActive(true);
        Frames(3);
        auto cells = Cells(p);
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_FALSE(cells[1]->GetComponent<platform::ui::Toggle>()->isOn);
        EXPECT_TRUE(cells[3]->GetComponent<platform::ui::Toggle>()->isOn);
        EXPECT_TRUE(host.CallsOf("_unityFeatureItemTapEvent").empty());
        EXPECT_EQ(platform::Settings::GetString("femalehaircut"), saved);
        platform::DestroyImmediate(p.page);
    }
}

// A hidden page holds no cells; shown again it builds them from the cache without asking the server.
TEST_F(FeatureCellsTest, HiddenPageHoldsNoCellsAndRebuildsFromTheCache) {
    WriteCache("female", "haircut", kList);
    Page p = CellPage(AssetType::haircut);
    p.page->SetActive(true);
    Frames(2);
    ASSERT_EQ(Cells(p).size(), 4u);
    p.page->SetActive(false);
    Frames(1);
    EXPECT_EQ(p.gridObject->transform().childCount(), 0);
    p.page->SetActive(true);
    EXPECT_EQ(Cells(p).size(), 4u);
    EXPECT_EQ(ListRequests(), 0);
}

}  // namespace

#include "platform/ui/Layout.h"

namespace {

// The type-list row: asked for once with the sex ("1" for male) ahead of the client's own fields; one tab
// per type record, only the first on, all in the row's group, the row widened by cell plus spacing each time.
TEST_F(FeatureListTest, TypeRowFromTheServersTypeList) {
    Tavimo::Resources::CharacterProfile::instance().sex = Sex::male;
    const std::string url = "http://api.test/v1/get_body_type_list_info";
    fake->Answer(url, platform::FakeHttpAnswer::Ok(Reply(OrderedJson::parse(
                          R"({"body_type":[{"type":"head"},{"type":"haircut","normal_icon":"n"},{"type":"eye"}]})"))));
    auto tab = platform::GameObject::CreateTemplate("Type tab");
    tab->AddComponent<platform::ui::RectTransform>();
    tab->AddComponent<platform::ui::Toggle>()->isOn = true;
    auto* rowObject = platform::GameObject::Create("Types");
    rowObject->SetActive(false);
    auto* rect = rowObject->AddComponent<platform::ui::RectTransform>();
    rect->sizeDelta = {100, 40};
    auto* group = rowObject->AddComponent<platform::ui::ToggleGroup>();
    group->allowSwitchOff = true;
    auto* layout = rowObject->AddComponent<platform::ui::GridLayoutGroup>();
    layout->cellSize = {80, 80};
    layout->spacing = {10, 0};
    auto* row = rowObject->AddComponent<FeatureTypeInit>();
    row->featurePrefab = tab;
    rowObject->SetActive(true);
    for (int i = 0; i < 5; ++i) {
        fake->Pump();
        Frames(1);
    }
    ASSERT_EQ(fake->Requests().size(), 1u);
    const auto& form = fake->Requests()[0].form;
    ASSERT_FALSE(form.empty());
    EXPECT_EQ(form.front(), (std::pair<std::string, std::string>{"sex", "1"}));
    ASSERT_EQ(rowObject->transform().childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* t = rowObject->transform().GetChild(i)->gameObject()->GetComponent<platform::ui::Toggle>();
        EXPECT_EQ(t->isOn, i == 0) << i;
        EXPECT_EQ(t->group.get(), group) << i;
    }
    EXPECT_EQ(row->go.get(), rowObject->transform().GetChild(2)->gameObject());
    EXPECT_FLOAT_EQ(rect->rect().width, 100 + 3 * 90);
    EXPECT_FLOAT_EQ(rect->rect().height, 40);
    Tavimo::Resources::CharacterProfile::Reset();
}

}  // namespace

#include "assets/ResLoader.h"
#include "frame/Help.h"
#include "platform/Log.h"

namespace {

// Title cells whose icons are on disk show them without a word of error: a title has no pack to look for.
TEST_F(FeatureCellsTest, TitleCellIconLoadsCleanly) {
    auto bytes = platform::Texture2D(2, 2).EncodeToPNG();
    for (const char* icon : {"http://i/t.png", "http://i/82.png", "http://i/l.png", "http://i/83.png"})
        Touch("bundle/" + Help::StringToHashCode(icon), std::string(bytes.begin(), bytes.end()));
    platform::GameObject::Create("ResLoader")->AddComponent<QFrame::ResLoader>();
    WriteCache("female", "haircut", kList);
    platform::LogCapture log;
    Page p = CellPage(AssetType::haircut);
    p.page->SetActive(true);
    Frames(2);
    auto cells = Cells(p);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_TRUE(cells[0]->GetComponent<DownLoadIconImage>()->IconRawImage->texture);
    EXPECT_TRUE(cells[2]->GetComponent<DownLoadIconImage>()->IconRawImage->texture);
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
}

}  // namespace

namespace {

// A grid with a flow layout has its cells laid out in rows once they are made: two 150-wide cells to a
// 320-wide row, titles and items alike.
TEST_F(FeatureCellsTest, FlowLayoutPlacesTheCellsInRows) {
    WriteCache("female", "haircut", kList);
    Page p = CellPage(AssetType::haircut);
    auto* layout = p.gridObject->AddComponent<Tavimo::UI::MixedLayoutGroup>();
    layout->gridWidth = 320;
    p.page->SetActive(true);
    Frames(5);
    auto cells = Cells(p);
    ASSERT_EQ(cells.size(), 4u);
    const platform::Vector2 where[] = {{0, 0}, {150, 0}, {0, -150}, {150, -150}};
    for (int i = 0; i < 4; ++i) {
        auto* r = cells[i]->GetComponent<platform::ui::RectTransform>();
        EXPECT_FLOAT_EQ(r->anchoredPosition.x, where[i].x) << i;
        EXPECT_FLOAT_EQ(r->anchoredPosition.y, where[i].y) << i;
    }
    EXPECT_FLOAT_EQ(p.gridObject->GetComponent<platform::ui::RectTransform>()->rect().height, 300);
}

}  // namespace
