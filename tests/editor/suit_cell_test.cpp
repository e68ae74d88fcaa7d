// The suit cell of the clothes page: its template, the suit download as a zip unpacked into the suit folder,
// wearing (hair hidden only by a "hidehair" suit) and the default icons of the list that holds the cell.
#include <algorithm>
#include <filesystem>

#include "avatar/Character.h"
#include "avatar/CharacterProfile.h"
#include "editor/DownLoadSuit.h"
#include "editor/SuitLists.h"
#include "tests/editor/CellFixture.h"
#include "tests/support/ZipMaker.h"

using namespace celltest;
using Tavimo::NetWork::DownloadResultMap;
namespace fs = std::filesystem;

namespace {

const std::string kSuitUrl = "http://cdn.test/android/g_a116.zip";

class SuitCellTest : public CellTest {
protected:
    // A suit cell from the built-in template under `parent` (the grid by default), started, its icon on disk.
    DownLoadSuit* SuitCell(const std::string& bundle, const std::string& androidUrl = kSuitUrl, GameObject* parent = nullptr,
                           const std::string& extra = "") {
        auto t = Resources::LoadTemplate(EditorCells::SUIT_ITEM_CELL_TEMPLATE);
        EXPECT_TRUE(t);
        if (!t) return nullptr;
        GameObject* g = Instantiate(t.get(), &(parent ? parent : grid)->transform());
        g->SetName(bundle);
        auto* suit = g->GetComponent<DownLoadSuit>();
        suit->imageUrl = "http://cdn.test/icons/" + bundle + ".png";
        suit->assetBundleName = bundle;
        suit->assetBundleUrlAll = "http://cdn.test/ios/" + bundle + ".zip," + androidUrl;
        suit->featureId = "uid-" + bundle;
        suit->assetExtraInfo = extra;
        suit->suitClassifyType = "g_casual";
        suit->last_version = "1.0";
        g->GetComponent<ui::Toggle>()->SetGroup(group);
        Touch("bundle/" + Help::StringToHashCode(suit->imageUrl), Png());
        Engine::Step();
        suit->StartDownImage();
        return suit;
    }
    static Tavimo::UI::ThumbnailToggle* Badge(DownLoadSuit* s) { return s->GetComponent<Tavimo::UI::ThumbnailToggle>(); }
    static bool ButtonShown(DownLoadSuit* s) { return s->DownLoadBtObj->activeSelf(); }
    std::string GoodZip() {
        auto bytes = testzip::Make({{"g_a116_tops", "T"}, {"g_a116_bottoms", "B"}, {"g_a116_body_all.png", Png()}}, root / "good.zip");
        return std::string(bytes.begin(), bytes.end());
    }
    // A readable archive whose second entry fails its checksum, so unpacking stops half way.
    std::string CorruptZip() {
        auto bytes = testzip::Make({{"g_a116_tops", "T", testzip::Item::File, true},
                                    {"g_a116_bottoms", std::string(64, 'B'), testzip::Item::File, true}},
                                   root / "bad.zip");
        const std::string run(64, 'B');
        auto at = std::search(bytes.begin(), bytes.end(), run.begin(), run.end());
        EXPECT_NE(at, bytes.end());
        if (at != bytes.end()) *(at + 10) = 'X';
        return std::string(bytes.begin(), bytes.end());
    }
};

}  // namespace

TEST_F(SuitCellTest, TemplateIsWiredAndStartsCleanly) {
    SuitLists::Register();
    LogCapture errors;
    DownLoadSuit* suit = SuitCell("g_a116");
    ASSERT_TRUE(suit);
    auto* badge = suit->GetComponent<ClothesSuitToggle>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->downLoadSuit.get(), suit);
    EXPECT_EQ(suit->_thumbnailToggle.get(), badge);
    EXPECT_EQ(badge->downloadButton->gameObject(), suit->DownLoadBtObj.get());
    EXPECT_TRUE(ButtonShown(suit));
    EXPECT_FALSE(suit->DownLoadBgObj->activeSelf());
    EXPECT_EQ(suit->assetBundleSaveName, Help::GetItemResSaveNameWith(kSuitUrl, "g_a116"));
    EXPECT_EQ(errors.Count(LogLevel::Error, ""), 0);

    auto type = Resources::LoadTemplate(EditorCells::SUIT_TYPE_CELL_TEMPLATE);
    ASSERT_TRUE(type);
    GameObject* c = Instantiate(type.get(), &grid->transform());
    EXPECT_TRUE(c->GetComponent<DownLoadIconImage>() && c->GetComponent<SuitTypeToggle>() && c->GetComponent<ui::Toggle>());
    Engine::Step();
    EXPECT_EQ(errors.Count(LogLevel::Error, ""), 0);
}

// The downloaded zip counts only once it unpacks: a good one leaves the folder with its files and no zip;
// a corrupt archive, a page that is no zip and an HTTP error leave neither, and the cell offers a retry.
// In every case the cell is free again and no longer listens for the network.
TEST_F(SuitCellTest, DownloadUnpacksOnlyAGoodZip) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        bool unpacked;
    };
    const Case cases[] = {
        {"good zip", FakeHttpAnswer::Ok(GoodZip()), true},
        {"corrupt zip", FakeHttpAnswer::Ok(CorruptZip()), false},
        {"not a zip", FakeHttpAnswer::Ok("<html>maintenance</html>"), false},
        {"http error", FakeHttpAnswer::Status(404, "Not Found", "<html>no such suit</html>"), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fake->Answer(kSuitUrl, k.answer);
        DownLoadSuit* suit = SuitCell("g_a116");
        const std::string folder = Bundle() + suit->assetBundleSaveName;
        suit->DownLoadAssetBunldeWith();
        EXPECT_TRUE(suit->isDownLoading);
        EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 1);
        Settle();
        EXPECT_FALSE(suit->isDownLoading);
        EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 0);
        EXPECT_FALSE(fs::exists(folder + ".zip"));
        EXPECT_EQ(fs::is_directory(folder), k.unpacked);
        EXPECT_EQ(ButtonShown(suit), !k.unpacked);
        EXPECT_EQ(RetryLook(Badge(suit)), !k.unpacked);
        if (k.unpacked) {
            EXPECT_TRUE(fs::is_regular_file(folder + "/g_a116_tops"));
            EXPECT_TRUE(fs::is_regular_file(folder + "/g_a116_body_all.png"));
        }
        fs::remove_all(folder);
        DestroyImmediate(suit->gameObject());
    }
}

// The last progress report says 1.0 before the result: the cell stays in its downloading look until the
// result, and a failed result after it still ends in the retry look with the marker shown.
TEST_F(SuitCellTest, ProgressOfOneIsNotASuccess) {
    DownLoadSuit* suit = SuitCell("g_a116");
    Badge(suit)->ShowStartDownloadAsset();
    suit->AssetBunldeLoadProgess(1.0f);
    EXPECT_TRUE(ButtonShown(suit));
    EXPECT_TRUE(Badge(suit)->downloadingImage->gameObject()->activeSelf());
    Touch("bundle/" + suit->assetBundleSaveName + ".zip", "half");
    DownloadResultMap failed;
    failed.texts = {{"result", "saveFail"}, {"SaveBundleName", suit->assetBundleSaveName + ".zip"}, {"AssetsName", "g_a116"}};
    suit->AssetBunldeDownLoadResult(failed);
    EXPECT_TRUE(ButtonShown(suit));
    EXPECT_TRUE(RetryLook(Badge(suit)));
    EXPECT_FALSE(fs::exists(Bundle() + suit->assetBundleSaveName + ".zip"));
    EXPECT_FALSE(fs::exists(Bundle() + suit->assetBundleSaveName));
}

// After a failed download the cell downloads again on the next tap (the running flag was cleared).
TEST_F(SuitCellTest, FailedDownloadCanBeRetried) {
    fake->AnswerOnce(kSuitUrl, FakeHttpAnswer::Ok(CorruptZip()));
    fake->Answer(kSuitUrl, FakeHttpAnswer::Ok(GoodZip()));
    DownLoadSuit* suit = SuitCell("g_a116");
    suit->DownLoadAssetBunldeWith();
    Settle();
    EXPECT_FALSE(suit->isDownLoading);
    EXPECT_TRUE(RetryLook(Badge(suit)));
    EXPECT_TRUE(ui::EventSystem::Tap("Canvas/Grid/g_a116/DownloadButton"));
    EXPECT_TRUE(suit->isDownLoading);
    Settle();
    EXPECT_EQ(fake->Requests().size(), 2u);
    EXPECT_FALSE(ButtonShown(suit));
    EXPECT_TRUE(fs::is_directory(Bundle() + suit->assetBundleSaveName));
}

// A suit whose folder exists shows no marker; selecting it wears it, hides the hair only for "hidehair",
// and stores "<URL list>,<bundle>" under "<sex>suit". A suit still showing its marker is not worn.
TEST_F(SuitCellTest, WearingSetsHairAndStoresTheChoice) {
    struct Case {
        const char* name;
        std::string extra;
        bool onDevice;
        bool hairBefore;
        bool hairAfter;
        bool stored;
    };
    const Case cases[] = {
        {"hidehair suit hides the hair", "hidehair", true, true, false, true},
        {"other suit shows it again", "", true, false, true, true},
        {"other extra info shows it", "sleeveless", true, false, true, true},
        {"not on the device: nothing", "hidehair", false, true, true, false},
    };
    GameObject* avatar = GameObject::Create("Avatar");
    auto* character = avatar->AddComponent<Tavimo::Characters::Character>();
    GameObject* hair = GameObject::Create("Hair", &avatar->transform());
    character->characterHair = hair;
    Tavimo::Resources::CharacterProfile::instance().sex = Tavimo::Resources::Sex::female;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Settings::DeleteKey("femalesuit");
        const std::string save = Help::GetItemResSaveNameWith(kSuitUrl, "g_a116");
        fs::remove_all(Bundle() + save);
        if (k.onDevice) fs::create_directories(Bundle() + save);
        DownLoadSuit* suit = SuitCell("g_a116", kSuitUrl, nullptr, k.extra);
        EXPECT_EQ(ButtonShown(suit), !k.onDevice);
        hair->SetActive(k.hairBefore);
        suit->UpdateBodyMeshWithType(Tavimo::Resources::AssetType::suit, character);
        Engine::Step();
        EXPECT_EQ(hair->activeSelf(), k.hairAfter);
        EXPECT_EQ(Settings::GetString("femalesuit"), k.stored ? suit->assetBundleUrlAll + ",g_a116" : "");
        DestroyImmediate(suit->gameObject());
    }
}

// Default suits show the default icon of the list that holds the cell, in either suit view, by sex.
TEST_F(SuitCellTest, DefaultIconComesFromTheHoldingList) {
    auto female = std::make_shared<Texture2D>(3, 3), male = std::make_shared<Texture2D>(5, 5);
    struct Case {
        const char* name;
        bool flat;
        Tavimo::Resources::Sex sex;
        const char* bundle;
    };
    const Case cases[] = {
        {"category view, female", false, Tavimo::Resources::Sex::female, "g_a114"},
        {"category view, male", false, Tavimo::Resources::Sex::male, "b_a329"},
        {"flat view, female", true, Tavimo::Resources::Sex::female, "g_a114"},
        {"flat view, male", true, Tavimo::Resources::Sex::male, "b_a329"},
    };
    App::SetInternetReachability(NetworkReachability::NotReachable);  // the flat list asks nothing
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Tavimo::Resources::CharacterProfile::instance().sex = k.sex;
        GameObject* list = GameObject::Create("Suits", &grid->transform());
        list->SetActive(false);
        if (k.flat) {
            auto* s = list->AddComponent<SuitItemInit>();
            s->female_defaultIcon = female;
            s->male_defaultIcon = male;
        } else {
            auto* s = list->AddComponent<SuitItemData>();
            s->female_defaultIcon = female;
            s->male_defaultIcon = male;
        }
        list->SetActive(true);
        DownLoadSuit* suit = SuitCell(k.bundle, kSuitUrl, list);
        EXPECT_EQ(suit->IconRawImage->texture, k.sex == Tavimo::Resources::Sex::male ? male : female);
        EXPECT_FALSE(ButtonShown(suit));
        EXPECT_FALSE(suit->DownLoadBgObj->activeSelf());
        DestroyImmediate(list);
    }
}

// A lost network during the download puts the cell in the retry look, frees it and cancels the queue; a
// report that the network is back is not a loss.
TEST_F(SuitCellTest, LostNetworkDuringTheDownload) {
    fake->Answer(kSuitUrl, FakeHttpAnswer::Stalled(std::string(4096, 'z'), 50000));
    DownLoadSuit* suit = SuitCell("g_a116");
    suit->DownLoadAssetBunldeWith();
    Pump(3);
    suit->NetWorkChange(1);
    EXPECT_TRUE(suit->isDownLoading);
    EXPECT_FALSE(RetryLook(Badge(suit)));
    NetWorkCheck::HandleErrorLikeNoNet();
    EXPECT_FALSE(suit->isDownLoading);
    EXPECT_TRUE(RetryLook(Badge(suit)));
    EXPECT_FLOAT_EQ(Badge(suit)->statusImage->fillAmount, 0);
    EXPECT_FALSE(Tavimo::NetWork::NetworkService::bRequestNow());
    EXPECT_EQ(NetWorkCheck::netWorkCheckDelegate.Count(), 0);
    EXPECT_FALSE(fs::exists(Bundle() + suit->assetBundleSaveName));
}
