// The item cell of the server-list grids: the built-in template, its icon, its pack download through the queue
// and the badge that shows it.
#include <filesystem>

#include "tests/support/PackMaker.h"
#include "tests/editor/CellFixture.h"

using namespace celltest;
using Tavimo::NetWork::DownloadResultMap;
namespace fs = std::filesystem;

namespace {

class ItemCellTest : public CellTest {};

const std::string kUrlA = "http://cdn.test/android/g_hair_a083";
const std::string kUrlB = "http://cdn.test/android/g_hair_a090";

}  // namespace

TEST_F(ItemCellTest, TemplatesAreWiredAndStartCleanly) {
    LogCapture errors;
    DownLoadIconImage* item = ItemCell("Item", "g_hair_a083", kUrlA);
    ASSERT_TRUE(item);
    auto* badge = item->GetComponent<FeatureItemToggle>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->_DownLoadIconImage.get(), item);
    EXPECT_EQ(Badge(item), badge);
    EXPECT_EQ(badge->toggle.get(), item->GetComponent<ui::Toggle>());
    EXPECT_EQ(badge->downloadButton->gameObject(), item->DownLoadBtObj.get());
    EXPECT_TRUE(badge->downloadingSpriteBG && badge->downloadingSprite && badge->retrySprite);
    EXPECT_TRUE(item->IconRawImage && item->DownLoadBgObj);
    badge->ShowStartDownloadAsset();
    EXPECT_EQ(item->gameObject()->transform().Find("DownloadButton/Status/Progress")->gameObject()->GetComponent<ui::Image>(),
              badge->downloadingImage.get());
    EXPECT_EQ(errors.Count(LogLevel::Error, ""), 0);

    auto label = Resources::LoadTemplate(EditorCells::LABEL_ITEM_CELL_TEMPLATE);
    ASSERT_TRUE(label);
    GameObject* l = Instantiate(label.get(), &grid->transform());
    auto* labelItem = l->GetComponent<DownLoadIconImage>();
    ASSERT_TRUE(labelItem);
    EXPECT_TRUE(labelItem->titleLb && labelItem->IconRawImage && labelItem->DownLoadBgObj);
    EXPECT_FALSE(l->GetComponent<ui::Toggle>());
    Engine::Step();
    EXPECT_EQ(errors.Count(LogLevel::Error, ""), 0);
}

// The icon comes from its file; the pack on disk hides the download button and lets the toggle apply and
// store the item; a missing pack keeps the button and the toggle stores nothing.
TEST_F(ItemCellTest, PackOnDiskDecidesTheButton) {
    Touch("bundle/" + Help::GetItemResSaveNameWith(kUrlA, "g_hair_a083"), "pack");
    DownLoadIconImage* onDisk = ItemCell("OnDisk", "g_hair_a083", kUrlA);
    DownLoadIconImage* missing = ItemCell("Missing", "g_hair_a090", kUrlB);
    EXPECT_TRUE(onDisk->IconRawImage->texture);
    EXPECT_FALSE(onDisk->DownLoadBgObj->activeSelf());
    EXPECT_FALSE(ButtonShown(onDisk));
    EXPECT_EQ(Badge(onDisk)->currentLoadAbPath, "g_hair_a083");
    EXPECT_TRUE(ButtonShown(missing));

    missing->GetComponent<ui::Toggle>()->SetIsOn(true);
    EXPECT_FALSE(Settings::HasKey("femalehaircut"));
    onDisk->GetComponent<ui::Toggle>()->SetIsOn(true);
    EXPECT_EQ(Settings::GetString("femalehaircut"), onDisk->assetBundleUrlAll + ",g_hair_a083");
    EXPECT_EQ(Settings::GetString("CurrentAssetsType"), "haircut");
    // Every tap reaches the host, also the one on the item that could not be applied.
    auto taps = host.CallsOf("_unityFeatureItemTapEvent");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_NE(taps[1].texts[0].find("uid-g_hair_a083"), std::string::npos);
}

TEST_F(ItemCellTest, BadgeProgressClosesOnlyAtExactlyOne) {
    struct Case {
        float progress;
        bool open;
    } cases[] = {{0.5f, true}, {0.999f, true}, {1.0f, false}};
    int n = 0;
    for (const auto& c : cases) {
        DownLoadIconImage* item = ItemCell("Cell" + std::to_string(n++), "g_hair_a083", kUrlA);
        auto* b = Badge(item);
        b->ShowStartDownloadAsset();
        b->SetProgess(c.progress);
        EXPECT_FLOAT_EQ(b->downloadingImage->fillAmount, c.progress);
        EXPECT_EQ(b->downloadingImage->gameObject()->activeSelf(), c.open) << c.progress;
        EXPECT_EQ(ButtonShown(item), c.open) << c.progress;
    }
}

// Two cells tapped one after the other: the second waits in the queue, and each badge follows only its own
// download; both end downloaded, each pack under its own save name.
TEST_F(ItemCellTest, TwoDownloadsEachSeeOnlyTheirOwnProgress) {
    fake->Answer(kUrlA, FakeHttpAnswer::Ok(testzip::PackOfSize(20000, 21)));
    fake->Answer(kUrlB, FakeHttpAnswer::Ok(testzip::PackOfSize(12000, 22)));
    DownLoadIconImage* a = ItemCell("A", "g_hair_a083", kUrlA);
    DownLoadIconImage* b = ItemCell("B", "g_hair_a090", kUrlB);
    a->DownLoadBtObj->GetComponent<ui::Button>()->Press();
    b->DownLoadBtObj->GetComponent<ui::Button>()->Press();
    EXPECT_TRUE(a->isDownLoading && b->isDownLoading);

    std::vector<float> fillsA, fillsB;
    for (int i = 0; i < 400 && (a->isDownLoading || b->isDownLoading); ++i) {
        Pump();
        fillsA.push_back(Fill(a));
        fillsB.push_back(Fill(b));
    }
    ASSERT_FALSE(a->isDownLoading || b->isDownLoading);
    // While A downloads, B's fill stays at its start; once B moves, A's fill no longer changes.
    size_t firstB = 0;
    while (firstB < fillsB.size() && fillsB[firstB] <= 0) ++firstB;
    ASSERT_LT(firstB, fillsB.size());
    EXPECT_GT(firstB, 2u);
    for (size_t i = firstB; i < fillsA.size(); ++i) EXPECT_FLOAT_EQ(fillsA[i], fillsA[firstB - 1]);
    for (size_t i = 1; i < firstB; ++i) EXPECT_GE(fillsA[i], fillsA[i - 1]);
    EXPECT_FALSE(ButtonShown(a));
    EXPECT_FALSE(ButtonShown(b));
    EXPECT_EQ(fs::file_size(Bundle() + a->assetBundleSaveName), 20000u);
    EXPECT_EQ(fs::file_size(Bundle() + b->assetBundleSaveName), 12000u);
    EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 0);
}

// An error page of known length fills the badge but is no pack: the cell stays undownloaded in its retry
// look, nothing is stored under the save name, and selecting the item applies nothing.
TEST_F(ItemCellTest, ErrorPageIsNotADownloadedItem) {
    fake->Answer(kUrlA, FakeHttpAnswer::Status(404, "Not Found", "<html>no such pack</html>"));
    DownLoadIconImage* item = ItemCell("Item", "g_hair_a083", kUrlA);
    item->DownLoadAssetBunldeWith();
    Settle();
    EXPECT_FALSE(item->isDownLoading);
    EXPECT_TRUE(ButtonShown(item));
    EXPECT_TRUE(RetryLook(Badge(item)));
    EXPECT_FALSE(fs::exists(Bundle() + item->assetBundleSaveName));
    item->GetComponent<ui::Toggle>()->SetIsOn(true);
    EXPECT_FALSE(Settings::HasKey("femalehaircut"));

    // The same as a script: the last progress report says 1.0, the result says it failed.
    DownLoadIconImage* other = ItemCell("Other", "g_hair_a090", kUrlB);
    Touch("bundle/" + other->assetBundleSaveName, "<html>");
    other->AssetBunldeLoadProgess(1.0f);
    EXPECT_TRUE(ButtonShown(other));
    DownloadResultMap failed;
    failed.texts = {{"result", "saveFail"}, {"SaveBundleName", other->assetBundleSaveName}, {"AssetsName", "g_hair_a090"}};
    other->AssetBunldeDownLoadResult(failed);
    EXPECT_TRUE(ButtonShown(other));
    EXPECT_TRUE(RetryLook(Badge(other)));
    EXPECT_FALSE(fs::exists(Bundle() + other->assetBundleSaveName));
}

// A failed download that is not a network loss leaves the cell ready for another tap, which downloads again.
TEST_F(ItemCellTest, FailedDownloadCanBeRetried) {
    fake->AnswerOnce(kUrlA, FakeHttpAnswer::Broken(std::string(3000, 'x'), HttpEndState::Error, "reset", 9000));
    fake->Answer(kUrlA, FakeHttpAnswer::Ok(testzip::PackOfSize(9000, 23)));
    DownLoadIconImage* item = ItemCell("Item", "g_hair_a083", kUrlA);
    item->DownLoadAssetBunldeWith();
    Settle();
    ASSERT_EQ(fake->Requests().size(), 1u);
    EXPECT_FALSE(item->isDownLoading);
    EXPECT_TRUE(RetryLook(Badge(item)));

    // The second try is a tap on the cell's download button, by its scene path.
    EXPECT_TRUE(ui::EventSystem::Tap("Canvas/Grid/Item/DownloadButton"));
    EXPECT_TRUE(item->isDownLoading);
    EXPECT_FALSE(RetryLook(Badge(item)));
    Settle();
    EXPECT_EQ(fake->Requests().size(), 2u);
    EXPECT_FALSE(ButtonShown(item));
    EXPECT_EQ(fs::file_size(Bundle() + item->assetBundleSaveName), 9000u);
}

// The cell hears of a lost network only while its download runs: a loss then shows the retry look and
// cancels the queue; a loss after the result, or after the cell is gone, reaches no cell.
TEST_F(ItemCellTest, NetworkListenerLivesOnlyWithTheDownload) {
    fake->Answer(kUrlA, FakeHttpAnswer::Ok(testzip::PackOfSize(5000, 24)));
    fake->Answer(kUrlB, FakeHttpAnswer::Stalled(std::string(4096, 'b'), 50000));
    DownLoadIconImage* done = ItemCell("Done", "g_hair_a083", kUrlA);
    done->DownLoadAssetBunldeWith();
    EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 1);
    Settle();
    EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 0);
    NetWorkCheck::HandleErrorLikeNoNet();
    EXPECT_FALSE(RetryLook(Badge(done)));
    EXPECT_FALSE(ButtonShown(done));

    DownLoadIconImage* lost = ItemCell("Lost", "g_hair_a090", kUrlB);
    lost->DownLoadAssetBunldeWith();
    Pump(3);
    NetWorkCheck::HandleErrorLikeNoNet();
    EXPECT_FALSE(lost->isDownLoading);
    EXPECT_TRUE(RetryLook(Badge(lost)));
    EXPECT_FLOAT_EQ(Badge(lost)->statusImage->fillAmount, 0);
    EXPECT_FALSE(Tavimo::NetWork::NetworkService::bRequestNow());
    EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 0);

    DownLoadIconImage* gone = ItemCell("Gone", "g_hair_a090", kUrlB);
    gone->DownLoadAssetBunldeWith();
    EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 1);
    DestroyImmediate(gone->gameObject());
    EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 0);
}

TEST_F(ItemCellTest, TapsThatDownloadNothing) {
    fake->Answer(kUrlA, FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 45)));
    // Icon still loading: the placeholder blocks the tap.
    DownLoadIconImage* pending = ItemCell("Pending", "g_hair_a083", kUrlA, false);
    EXPECT_TRUE(pending->DownLoadBgObj->activeSelf());
    pending->DownLoadAssetBunldeWith();
    // Needs a newer app: the host hears of it, nothing is requested.
    DownLoadIconImage* newer = ItemCell("Newer", "g_hair_a083", kUrlA);
    newer->last_version = "9.0";
    newer->DownLoadAssetBunldeWith();
    EXPECT_EQ(host.CallsOf("_unityFeatureInvariant").size(), 1u);
    // Offline: a toast.
    App::SetInternetReachability(NetworkReachability::NotReachable);
    DownLoadIconImage* offline = ItemCell("Offline", "g_hair_a083", kUrlA);
    offline->DownLoadAssetBunldeWith();
    auto toasts = host.CallsOf("_toast");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].texts[0], "Network disconnected.Check your network.");
    Settle();
    for (const auto& r : fake->Requests()) EXPECT_NE(r.url, kUrlA);  // only the pending cell's icon was asked for
    EXPECT_FALSE(pending->isDownLoading || newer->isDownLoading || offline->isDownLoading);
}

// Default items show the sex's built-in icon and never offer a download.
TEST_F(ItemCellTest, DefaultItemShowsTheDefaultIcon) {
    ASSERT_FALSE(Help::DEFULT_IMAGE_ICON_NAME.empty());
    DownLoadIconImage* item = ItemCell("Default", Help::DEFULT_IMAGE_ICON_NAME[0], kUrlA, false);
    ASSERT_TRUE(item->IconRawImage->texture);
    EXPECT_EQ(item->IconRawImage->texture->wrapMode, TextureWrapMode::Clamp);
    EXPECT_FALSE(ButtonShown(item));
    EXPECT_FALSE(item->DownLoadBgObj->activeSelf());
}

// A download the queue refuses at once (the server's name is no plain file name) answers before the tap
// returns; the cell must not be left marked as downloading, or it would never download again.
TEST_F(ItemCellTest, DownloadRefusedAtOnceLeavesTheCellFree) {
    DownLoadIconImage* item = ItemCell("Refused", "g_hair/a083", kUrlA);
    ASSERT_TRUE(ButtonShown(item));
    item->DownLoadAssetBunldeWith();
    EXPECT_FALSE(item->isDownLoading);
    EXPECT_TRUE(RetryLook(Badge(item)));
    EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 0);
    // A second tap is taken again (and refused again), not swallowed as "already downloading".
    Badge(item)->statusImage->sprite = nullptr;
    item->DownLoadAssetBunldeWith();
    EXPECT_TRUE(RetryLook(Badge(item)));
    EXPECT_FALSE(item->isDownLoading);
    for (const auto& r : fake->Requests()) EXPECT_EQ(r.url.find("android"), std::string::npos);
}

// The image download's answer reaches the cell: "1" shows the icon as loaded (the pack missing, so with its
// download button); a failed fetch leaves the placeholder.
TEST_F(ItemCellTest, ImageDownloadAnswerReachesTheCell) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        bool loaded;
    };
    const std::vector<Case> cases = {
        {"image", FakeHttpAnswer::Ok(Png()), true},
        {"error status", FakeHttpAnswer::Status(404, "Not Found", "missing"), false},
        {"not an image", FakeHttpAnswer::Ok("<html></html>"), false},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string bundle = "g_hair_a09" + std::to_string(n++);
        DownLoadIconImage* item = ItemCell(bundle, bundle, "http://cdn.test/android/" + bundle, false);
        Settle();
        ASSERT_TRUE(item->DownLoadBgObj->activeSelf()) << "no icon yet";
        const std::string url = "http://cdn.test/images/" + bundle + ".png";
        fake->Answer(url, k.answer);
        Tavimo::NetWork::NetworkService::ImageDownLoad(
            url, nullptr, [item](const QFrame::StringMap& m) { item->DownLoadImageResult(m); },
            std::make_shared<Texture2D>(1, 1), (root / "data").string());
        Settle();
        EXPECT_EQ(item->DownLoadBgObj->activeSelf(), !k.loaded);
        EXPECT_EQ(ButtonShown(item), k.loaded);
    }
}
