// Thumbnail toggles on the manifest path: selection in a grid, the badge through a download, the suit's
// three-part download, taps that must not download.
#include "assets/AssetDownloader.h"
#include "assets/AssetLoader.h"
#include "assets/ManifestBoot.h"
#include "assets/ManifestResourceManager.h"
#include "avatar/FeatureUpdater.h"
#include "avatar/CharacterProfile.h"
#include "frame/FileUtility.h"
#include "tests/editor/CellFixture.h"

using namespace celltest;
using Tavimo::Resources::AssetType;
using Tavimo::Resources::CharacterProfile;
using Tavimo::UI::ThumbnailToggle;

namespace {

// Builds badge cells by hand and drives them through loading, tapping and the end of a download.
// Most tests clone a BadgeTemplate through Cell and hand it a finished load with Loaded; taps come
// after that, because a tap on a cell without its thumbnail starts nothing. They then set progress
// on the tasks in the manifest, complete them, and read the cell back through Downloading, Done
// and RetryLook. The profile, selectedToggle and selectedSuit are static, so the selection tests
// fill the profile before their cells load. The last test runs cells over the asset layer with a
// manifest file instead.
class ThumbnailToggleTest : public CellTest {
protected:
    template <class T>
    static std::shared_ptr<GameObject> BadgeTemplate(const std::string& name) {
        auto t = GameObject::CreateTemplate(name);
        t->AddComponent<ui::RectTransform>();
        // Starts off, so a cell found on later was turned on by the code under test.
        t->AddComponent<ui::Toggle>()->isOn = false;
        auto* raw = t->AddComponent<ui::RawImage>();
        auto* cell = t->AddComponent<T>();
        cell->rawImage = raw;
        cell->iconDownloadingImage = GameObject::Create("Waiting", &t->transform())->AddComponent<ui::Image>();
        GameObject* button = GameObject::Create("Button", &t->transform());
        cell->downloadButton = button->AddComponent<ui::Button>();
        GameObject* status = GameObject::Create("Status", &button->transform());
        cell->statusImage = status->AddComponent<ui::Image>();
        // This is the one image in the template that is handed to no field, while the tests read
        // downloadingImage, which nothing here assigns. Keep the child when changing the
        // hierarchy.
        GameObject::Create("Fill", &status->transform())->AddComponent<ui::Image>();
        // Three separate sprites, so that comparing pointers tells the looks apart.
        cell->downloadingSpriteBG = std::make_shared<ui::Sprite>();
        cell->downloadingSprite = std::make_shared<ui::Sprite>();
        cell->retrySprite = std::make_shared<ui::Sprite>();
        return t;
    }
    template <class T>
    T* Cell(const std::string& thumbnailID) {
        auto t = BadgeTemplate<T>("Cell");
        // The type of t depends on T, so the template keyword is needed for GetComponent<T> to
        // parse as a template call. The template itself is released on return; the instance is
        // what the test keeps.
        T* cell = Instantiate(t.get())->template GetComponent<T>();
        cell->Setup(thumbnailID, group, queue);
        return cell;
    }
    // The thumbnail is shown (as the grid's per-frame load would do).
    static void Loaded(ThumbnailToggle* cell, std::any asset = std::make_shared<Texture2D>(2, 2)) {
        LoadTask task;
        // The ID is read back from the cell, so the result belongs to the thumbnail it was set up
        // with. The task lives on the stack and ends with this call.
        task.meta.ID = cell->iconAssetID();
        task.success = true;
        task.asset = std::move(asset);
        cell->OnLoaded(&task, true);
    }
    static bool Downloading(ThumbnailToggle* c) { return c->downloadingAsset && c->downloadingImage->gameObject()->activeSelf(); }
    // The closed badge: no download running, no button to tap, no fill showing. The status image
    // needs no check of its own because it sits below the button.
    static bool Done(ThumbnailToggle* c) {
        return !c->downloadingAsset && !c->downloadButton->gameObject()->activeSelf() && !c->downloadingImage->gameObject()->activeSelf();
    }

    std::shared_ptr<Tavimo::UI::IconLoadQueue> queue = std::make_shared<Tavimo::UI::IconLoadQueue>();
};

}  // namespace

// In a manifest grid only the cell of the profile's selected item is on.
TEST_F(ThumbnailToggleTest, GridSelectsTheProfilesItemOnly) {
    CharacterProfile::StartModification();
    // The profile names the item without the "thumbnails/" prefix, in the form a cell keeps in
    // assetID. It has to be set before the grid goes active, since the cells take their state from
    // it.
    CharacterProfile::instance().UpdateSelectedFeature(AssetType::haircut, "hair_1");
    manifest.ids = {"thumbnails/hair_0", "thumbnails/hair_1", "thumbnails/hair_2"};
    for (auto& id : manifest.ids) {
        manifest.local.insert(id);
        manifest.meta[id] = 1;
        // The item's own id goes into meta but not into local, and that is enough for the cell to
        // offer no download. BadgeFollowsADownload leaves this entry out and gets the offer.
        manifest.meta[ManifestAssets::GetAssetID(id)] = 1;
    }
    GameObject* g = GameObject::Create("ManifestGrid");
    // Kept inactive until the asset type and prefab are set, so the grid does not start up without
    // them.
    g->SetActive(false);
    g->AddComponent<ui::ToggleGroup>();
    auto* gridComp = g->AddComponent<FeatureItemGrid>();
    gridComp->assetType = AssetType::haircut;
    gridComp->togglePrefab = BadgeTemplate<FeatureItemToggle>("HairCell");
    g->SetActive(true);
    // Cells and their thumbnails arrive over several frames; the checks below need three cells,
    // each with iconReady set.
    Engine::StepFrames(5);
    ASSERT_EQ(gridComp->createdGameObjects.size(), 3u);
    std::vector<bool> on;
    for (auto& c : gridComp->createdGameObjects) on.push_back(c->GetComponent<ui::Toggle>()->isOn);
    EXPECT_EQ(on, (std::vector<bool>{false, true, false}));
    // ASSERT, because the next line dereferences it.
    ASSERT_TRUE(ThumbnailToggle::selectedToggle);
    EXPECT_EQ(ThumbnailToggle::selectedToggle->assetID, "hair_1");
    for (auto& c : gridComp->createdGameObjects) {
        auto* cell = c->GetComponent<FeatureItemToggle>();
        EXPECT_TRUE(cell->iconReady);
        EXPECT_TRUE(Done(cell)) << cell->assetID;  // all on the device: no download offered
    }
}

// The badge through a manifest download: one download for two taps, the fill follows the task, a failure
// ends in the retry look (fill 1), a tap there downloads again, a success closes the badge.
TEST_F(ThumbnailToggleTest, BadgeFollowsADownload) {
    manifest.local = {"thumbnails/hair_0"};
    manifest.meta = {{"thumbnails/hair_0", 1}};
    auto* cell = Cell<FeatureItemToggle>("thumbnails/hair_0");
    EXPECT_EQ(cell->assetID, "hair_0");
    // The thumbnail has not been shown yet, so this tap must not start a download.
    cell->OnClick();
    EXPECT_TRUE(manifest.downloads.empty());
    Loaded(cell);
    EXPECT_TRUE(cell->statusImage->gameObject()->activeSelf());
    EXPECT_TRUE(cell->downloadButton->gameObject()->activeSelf());

    cell->OnClick();
    // The second tap lands while the first download is running and must not add another entry.
    cell->OnClick();
    ASSERT_EQ(manifest.downloads, std::vector<std::string>{"hair_0"});
    EXPECT_TRUE(Downloading(cell));
    // The cell polls the task: the new progress reaches the fill only with the next step.
    manifest.tasks["hair_0"]->progress = 0.4f;
    Engine::Step();
    EXPECT_FLOAT_EQ(cell->downloadingImage->fillAmount, 0.4f);

    // Completing a task reaches the cell at once; no step is needed before the checks.
    manifest.tasks["hair_0"]->Complete(false);
    EXPECT_FALSE(cell->downloadingAsset);
    EXPECT_TRUE(RetryLook(cell));
    EXPECT_FLOAT_EQ(cell->statusImage->fillAmount, 1);
    EXPECT_TRUE(cell->downloadButton->gameObject()->activeSelf());

    cell->OnClick();
    ASSERT_EQ(manifest.downloads.size(), 2u);
    EXPECT_EQ(cell->statusImage->sprite, cell->downloadingSpriteBG);
    // The task is looked up again instead of being kept from the first download, so this completes
    // the one now stored under the id.
    manifest.tasks["hair_0"]->Complete(true);
    EXPECT_TRUE(Done(cell));
}

// A cell that finds its asset already downloading joins that download when its thumbnail shows.
TEST_F(ThumbnailToggleTest, JoinsARunningDownload) {
    manifest.local = {"thumbnails/hair_0"};
    // The task is in the manifest before the cell exists and nobody taps, so downloadingAsset can
    // only come from the cell finding it during the load.
    auto running = std::make_shared<DownloadTask>();
    running->processing = true;
    manifest.tasks["hair_0"] = running;
    auto* cell = Cell<FeatureItemToggle>("thumbnails/hair_0");
    Loaded(cell);
    EXPECT_TRUE(cell->downloadingAsset);
}

// Two taps on the same cell are turned away for different reasons: a version that is too new opens
// the update window, a missing network gives a toast. The empty download list at the end covers
// both.
TEST_F(ThumbnailToggleTest, TapsThatDoNotDownload) {
    manifest.local = {"thumbnails/hair_0"};
    manifest.meta = {{"thumbnails/hair_0", 2}};  // newer than the manifest (1)
    GameObject* window = GameObject::Create("UpdateWindow");
    window->AddComponent<Tavimo::UI::UpdateWindow>();
    GameObject* panel = GameObject::Create("Panel", &window->transform());
    // Hidden before the tap, so finding it active shows that the tap opened it. The cell is never
    // handed the window.
    window->SetActive(false);
    auto* cell = Cell<FeatureItemToggle>("thumbnails/hair_0");
    Loaded(cell);
    cell->OnClick();
    EXPECT_TRUE(window->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    // The update button closes the window and sends the host a single dialog call.
    window->GetComponent<Tavimo::UI::UpdateWindow>()->OnUpdateClick();
    EXPECT_FALSE(window->activeSelf());
    auto dialogs = host.CallsOf("_unityDialogCallback");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].texts[0], "Go2AppStore");

    // With version 1 the update window no longer applies, so the next tap gets as far as the
    // network check. The cell is not loaded again: the version is judged at the tap.
    manifest.meta["thumbnails/hair_0"] = 1;
    App::SetInternetReachability(NetworkReachability::NotReachable);
    cell->OnClick();
    ASSERT_EQ(host.CallsOf("_toast").size(), 1u);
    EXPECT_EQ(host.CallsOf("_toast")[0].texts[0], "Network disconnected.Check your network.");
    EXPECT_TRUE(manifest.downloads.empty());
}

// A suit downloads as three parts: each finished or local part counts a third of the progress, and the badge
// closes only when all have ended, in the retry look when any failed.
TEST_F(ThumbnailToggleTest, SuitDownloadsThreeParts) {
    auto suitAsset = [] {
        auto s = std::make_shared<Tavimo::Resources::ClothesSuitAsset>();
        s->topAssetID = "t1";
        s->bottomAssetID = "b1";
        s->shoeAssetID = "s1";
        return s;
    };
    // midProgress is the sum over the three parts divided by 3. With t1 local and two parts
    // running it is (1 + 0.5 + 0.5) / 3 = 2/3; with all three running it is 1.5 / 3 = 0.5. A
    // refused part counts as ended, so the last case reaches 1 straight after the tap, yet ends in
    // the retry look.
    struct Case {
        std::set<std::string> local, refused;
        // A map iterates by key, so the third case completes b1, s1, t1. The failure comes first,
        // and the badge must still wait for the other two.
        std::map<std::string, bool> outcome;  // completion per downloaded part, in order
        float midProgress;                     // with every running part at 0.5
        bool retry;
    } cases[] = {
        {{"t1", "b1", "s1"}, {}, {}, 1.0f, false},
        {{"t1"}, {}, {{"b1", true}, {"s1", true}}, 2.0f / 3.0f, false},
        {{}, {}, {{"t1", true}, {"b1", false}, {"s1", true}}, 0.5f, true},
        {{"t1"}, {"b1", "s1"}, {}, 1.0f, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        // Tasks of the previous case would otherwise be given progress below and be there for this
        // case's cell to find.
        manifest.tasks.clear();
        manifest.local = c.local;
        manifest.local.insert("thumbnails/suit_1");
        manifest.meta = {{"thumbnails/suit_1", 1}};
        manifest.refused = c.refused;
        auto* cell = Cell<ClothesSuitToggle>("thumbnails/suit_1");
        Loaded(cell, suitAsset());
        // The part ids come from the loaded suit asset, not from the thumbnail's name.
        EXPECT_EQ(cell->top, "t1");
        cell->OnClick();
        for (auto& [id, task] : manifest.tasks) task->progress = 0.5f;
        EXPECT_FLOAT_EQ(cell->assetDownloadProgress(), c.midProgress);
        size_t left = c.outcome.size();
        for (const auto& [id, ok] : c.outcome) {
            // Checked before each completion, so a badge that closes while a part is still running
            // is caught.
            EXPECT_TRUE(cell->downloadingAsset);
            // at() throws when the tap did not request this part, instead of quietly adding an
            // empty task.
            manifest.tasks.at(id)->Complete(ok);
            --left;
            EXPECT_EQ(cell->tasks.size(), left);
        }
        EXPECT_FALSE(cell->downloadingAsset);
        EXPECT_EQ(RetryLook(cell), c.retry);
        EXPECT_EQ(cell->downloadButton->gameObject()->activeSelf(), c.retry);
        // Removed at once, so the next case starts without a second cell for the same thumbnail.
        DestroyImmediate(cell->gameObject());
    }
}

TEST_F(ThumbnailToggleTest, SuitSelectionAndItsDestruction) {
    CharacterProfile::StartModification();
    auto& profile = CharacterProfile::instance();
    profile.UpdateSelectedFeature(AssetType::top, "t1");
    profile.UpdateSelectedFeature(AssetType::bottom, "b1");
    profile.UpdateSelectedFeature(AssetType::shoe, "s1");
    manifest.local = {"thumbnails/suit_1", "thumbnails/suit_2"};
    // The two suits differ only in the shoe. That is enough to keep suit_2 off, since a suit is on
    // only when top, bottom and shoe all match the profile.
    auto asset = [](const std::string& shoe) {
        auto s = std::make_shared<Tavimo::Resources::ClothesSuitAsset>();
        s->topAssetID = "t1";
        s->bottomAssetID = "b1";
        s->shoeAssetID = shoe;
        return s;
    };
    auto* other = Cell<ClothesSuitToggle>("thumbnails/suit_2");
    Loaded(other, asset("s2"));
    EXPECT_FALSE(other->toggle->isOn);
    auto* worn = Cell<ClothesSuitToggle>("thumbnails/suit_1");
    Loaded(worn, asset("s1"));
    EXPECT_TRUE(worn->toggle->isOn);
    ASSERT_EQ(ThumbnailToggle::selectedToggle.get(), worn);

    // The name matches the cell about to be destroyed, but that cell is off, so its end must leave
    // the name alone. Below, the worn cell is on and named, and destroying it clears the name.
    ClothesSuitToggle::selectedSuit = "suit_2";
    DestroyImmediate(other->gameObject());
    EXPECT_EQ(ClothesSuitToggle::selectedSuit, "suit_2");
    ClothesSuitToggle::selectedSuit = "suit_1";
    DestroyImmediate(worn->gameObject());
    EXPECT_EQ(ClothesSuitToggle::selectedSuit, "");
}

// The badge as the live item downloaders drive it: a lost network shows the retry look with fill 0.
TEST_F(ThumbnailToggleTest, RetryLookAfterALostNetwork) {
    auto* cell = Cell<FeatureItemToggle>("thumbnails/hair_0");
    // The badge methods are called directly, with no thumbnail loaded and no manifest task behind
    // them.
    cell->ShowStartDownloadAsset();
    cell->SetProgess(0.3f);
    EXPECT_TRUE(cell->downloadingImage->gameObject()->activeSelf());
    cell->SetReTry();
    EXPECT_FALSE(cell->downloadingImage->gameObject()->activeSelf());
    // This differs from a failed manifest download, which ends in the same look with fill 1.
    EXPECT_FLOAT_EQ(cell->statusImage->fillAmount, 0);
    EXPECT_TRUE(RetryLook(cell));
    cell->ShowStartDownloadAsset();
    EXPECT_EQ(cell->statusImage->sprite, cell->downloadingSpriteBG);
    // A new start has to restore the fill, or the 0 left by SetReTry would keep the background
    // invisible.
    EXPECT_FLOAT_EQ(cell->statusImage->fillAmount, 1);
}

// A label cell shows the caption and picture of a label asset; any other asset removes the cell.
TEST_F(ThumbnailToggleTest, LabelCellTakesOnlyLabelAssets) {
    auto make = [] {
        GameObject* g = GameObject::Create("Label");
        auto* label = g->AddComponent<ThumbnailLabel>();
        label->rawImage = g->AddComponent<ui::RawImage>();
        label->text = GameObject::Create("Caption", &g->transform())->AddComponent<ui::Text>();
        return label;
    };
    ThumbnailLabel* good = make();
    auto asset = std::make_shared<Tavimo::Resources::ThumbnailLabelAsset>();
    // Only the first entry becomes the caption.
    asset->label = {"Tops", "ignored"};
    asset->sprite = ui::Sprite::Create(std::make_shared<Texture2D>(4, 4));
    LoadTask task;
    task.meta.ID = "ui/thumbnail_label/tops";
    task.asset = asset;
    good->OnLoaded(&task, true);
    EXPECT_EQ(good->text->text, "Tops");
    EXPECT_EQ(good->rawImage->texture, asset->sprite->texture);

    ThumbnailLabel* bad = make();
    // A Ref turns false once its object is destroyed; a raw pointer could not be tested after
    // that.
    Ref<GameObject> badObject = bad->gameObject();
    task.asset = std::make_shared<Texture2D>(2, 2);
    bad->OnLoaded(&task, true);
    // Gives the removal a frame to take effect before the Ref is read.
    Engine::Step();
    EXPECT_FALSE(badObject);
}

// The developer screen flips between the pages; OK on the clothes page saves and goes back to the host.
TEST_F(ThumbnailToggleTest, DebuggerFlipsPages) {
    GameObject* g = GameObject::Create("Debugger");
    // Inactive while the pages and anchors are wired, so the component starts with all of them
    // set.
    g->SetActive(false);
    auto* d = g->AddComponent<FeatureItemDebugger>();
    d->featureSelection = GameObject::Create("Feature Selection");
    d->clothesSelection = GameObject::Create("Clothes Selection");
    d->featureSelectionAnchor = &GameObject::Create("Feature Selection Anchor")->transform();
    d->clothesSelectionAnchor = &GameObject::Create("Clothes Selection Anchor")->transform();
    d->clothesSelection->SetActive(false);
    g->SetActive(true);
    Engine::Step();
    d->OnBack();  // on the feature page: nothing
    EXPECT_TRUE(d->featureSelection->activeSelf());
    d->OnOK();
    EXPECT_FALSE(d->featureSelection->activeSelf());
    EXPECT_TRUE(d->clothesSelection->activeSelf());
    EXPECT_TRUE(host.CallsOf("_wantToBack").empty());
    d->OnBack();
    EXPECT_TRUE(d->featureSelection->activeSelf());
    // Back has returned to the feature page, so the first OK only moves on to the clothes page and
    // the second one reaches the host, which explains the single call.
    d->OnOK();
    d->OnOK();
    EXPECT_EQ(host.CallsOf("_wantToBack").size(), 1u);
}

// Each download start nudges the fill by 0.00001, up and down alternately, so it ends where it began.
TEST_F(ThumbnailToggleTest, EachStartNudgesTheFillAlternately) {
    manifest.local = {"thumbnails/hair_0"};
    manifest.meta = {{"thumbnails/hair_0", 1}};
    auto* cell = Cell<FeatureItemToggle>("thumbnails/hair_0");
    // The template's fill has no RectTransform, so one is added to have a position to watch. The
    // check below makes sure the image reports this same one.
    auto* rect = cell->downloadingImage->gameObject()->AddComponent<ui::RectTransform>();
    ASSERT_EQ(cell->downloadingImage->rectTransform(), rect);
    rect->anchoredPosition = {3, 5};
    Loaded(cell);
    cell->OnClick();
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 3);
    // Floats near 5 are about 0.0000005 apart, so a nudge of 0.00001 is not lost, and a tolerance
    // a tenth of its size still tells a moved fill from an unmoved one. The first start goes down,
    // from 5 to 4.99999.
    EXPECT_NEAR(rect->anchoredPosition.y, 5 - 0.00001f, 1e-6);
    // A failure leaves the badge open, which allows the second start; a success would close it.
    manifest.tasks["hair_0"]->Complete(false);
    cell->OnClick();
    EXPECT_NEAR(rect->anchoredPosition.y, 5, 1e-6);
}

// Cells over the asset layer itself (the seams filled at boot, a local manifest on disk): an item in the
// manifest shows as on the device; one that is not is offered for download, and its placeholder task fails
// after the cell's wait, since the manifest is never fetched.
TEST_F(ThumbnailToggleTest, CellsOverTheFilledSeamsAndALocalManifest) {
    using namespace Utils::AssetManagement;
    ManifestBoot::Register();
    // These tables and paths are static, so whatever an earlier test left in them is dropped
    // first.
    AssetDownloader::ResetTables();
    AssetLoader::ResetPaths();
    AssetManifest local;
    local.version = 2;
    // h1 is listed as thumbnail and as item, h2 as thumbnail only. That difference alone makes the
    // first cell Done and the second one offer a download.
    for (const std::string id : {"thumbnails/assets/female/haircut/h1", "assets/female/haircut/h1", "thumbnails/assets/female/haircut/h2"}) {
        AssetMetaData m;
        m.ID = id;
        m.size = 1;
        m.version = 1;
        local.assetMetas.push_back(m);
    }
    // Written before the layer is created, so the manifest is on disk when the loader is
    // initialised.
    ASSERT_TRUE(Utils::FileUtility::WriteText((root / "data" / "LocalAssetManifest.json").string(), local.ToJsonText()));
    GameObject* layer = GameObject::Create("AssetLayer");
    layer->AddComponent<AssetLoader>()->Init();
    layer->AddComponent<AssetDownloader>();
    layer->AddComponent<Tavimo::Resources::ResourceManager>();

    auto* onDevice = Cell<FeatureItemToggle>("thumbnails/assets/female/haircut/h1");
    Loaded(onDevice);
    EXPECT_TRUE(onDevice->IsAvailableVersion());
    EXPECT_TRUE(Done(onDevice));

    auto* offered = Cell<FeatureItemToggle>("thumbnails/assets/female/haircut/h2");
    Loaded(offered);
    EXPECT_TRUE(offered->downloadButton->gameObject()->activeSelf());
    offered->OnClick();
    EXPECT_TRUE(Downloading(offered));
    // The wait ends after 5 seconds at the latest, so a cell that never gives up fails the checks
    // below instead of hanging the run.
    const double start = Time::time();
    while (offered->downloadingAsset && Time::time() - start < 5) Engine::Step();
    EXPECT_NEAR(Time::time() - start, ThumbnailToggle::MANIFEST_TIMEOUT, 0.1);
    EXPECT_TRUE(RetryLook(offered));
    EXPECT_TRUE(fake->Requests().empty()) << "nothing is fetched";
    AssetDownloader::ResetTables();
    // These hooks are static and outlive the test; cleared, they no longer lead later tests into
    // this asset layer.
    Tavimo::Characters::ManifestLoads::loadAsset = nullptr;
    Tavimo::Characters::ManifestLoads::unloadAsset = nullptr;
    CharacterProfile::defaultProfileJson = nullptr;
}
