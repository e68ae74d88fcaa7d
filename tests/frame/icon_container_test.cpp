// The thumbnail grid base over a scripted manifest layer: paced loads, templates by ID, teardown, retries.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "frame/IconContainer.h"
#include "frame/MixedLayoutGroup.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Ui.h"
#include "tests/platform/EngineFixture.h"

using namespace platform;
using Tavimo::UI::Icon;
using Tavimo::UI::IconContainer;
using Utils::AssetManagement::DownloadTask;
using Utils::AssetManagement::LoadTask;
using Utils::AssetManagement::ManifestAssets;

namespace {

// Records the ID of every texture update in one static list, so the order of updates across
// different cells can be checked. Being static, the list outlives a test, and the fixture's SetUp
// has to clear it.
class ProbeIcon : public Icon {
public:
    static inline std::vector<std::string> shown;
    void UpdateIconTexture(LoadTask* task) override { shown.push_back(task->meta.ID); }
};
// Adds nothing but a type of its own. A lookup for ProbeIcon finds both kinds of cell, while a
// lookup for ProbeLabel tells the label cells apart.
class ProbeLabel : public ProbeIcon {};
class ProbeGrid : public IconContainer<ProbeIcon> {
public:
    std::string thumbnailType() const override { return "haircut"; }
};

// The manifest layer as a script: which IDs exist, which are local, and every call made.
struct FakeManifest {
    std::vector<std::string> ids;
    std::set<std::string> local;
    std::set<std::string> failingLoads;
    // Both lists keep call order and repeats, so their sizes count requests, including those that
    // fail later.
    std::vector<std::string> loads, downloads;
    // Runs parallel to downloads: tasks[i] is the task handed out for downloads[i], and a test
    // finishes it by calling Complete on it.
    std::vector<std::shared_ptr<DownloadTask>> tasks;
    int unloads = 0;

    // The hooks are global and capture this object's address, so they must be dropped before the
    // fixture that holds it goes away; TearDown does that.
    void Install() {
        ManifestAssets::getThumbnailIDs = [this](const std::string&) { return ids; };
        ManifestAssets::hasLocalAsset = [this](const std::string& id) { return local.count(id) > 0; };
        ManifestAssets::loadThumbnail = [this](const std::string& id) {
            loads.push_back(id);
            auto t = std::make_shared<LoadTask>();
            t->meta.ID = id;
            // A failing ID still counts as a load made; the result alone differs. The outcome is
            // fixed before the task is returned, so no frames pass inside a load.
            t->success = !failingLoads.count(id);
            return t;
        };
        ManifestAssets::unloadThumbnails = [this] { ++unloads; };
        ManifestAssets::downloadAsset = [this](const std::string& id, float) {
            downloads.push_back(id);
            auto t = std::make_shared<DownloadTask>();
            t->meta.ID = id;
            t->processing = true;  // a running download
            tasks.push_back(t);
            return t;
        };
    }
};

class IconContainerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Types are registered before the templates below are built from them.
        Tavimo::UI::RegisterIconTypes();
        TypeRegistry::Register<ProbeIcon, Icon>("ProbeIcon");
        TypeRegistry::Register<ProbeLabel, ProbeIcon>("ProbeLabel");
        TypeRegistry::Register<ProbeGrid, Tavimo::UI::IconContainerBase>("ProbeGrid");
        ManifestAssets::Reset();
        manifest.Install();
        ProbeIcon::shown.clear();
        // The flag is static and a quit test leaves it set. Without the resets here and in
        // TearDown, later grids would skip their teardown when disabled.
        ProbeGrid::quitting = false;
        toggleTemplate = MakeTemplate<ProbeIcon>("ToggleCell");
        labelTemplate = MakeTemplate<ProbeLabel>("LabelCell");
    }
    void TearDown() override {
        ManifestAssets::Reset();
        ProbeGrid::quitting = false;
        EngineTest::TearDown();
    }
    template <class T>
    static std::shared_ptr<GameObject> MakeTemplate(const std::string& name) {
        auto t = GameObject::CreateTemplate(name);
        auto* cell = t->AddComponent<T>();
        cell->rawImage = t->AddComponent<ui::RawImage>();
        // The waiting image sits on a child object, so it can be shown and hidden without
        // switching the cell itself off.
        GameObject* waiting = GameObject::Create("Waiting", &t->transform());
        cell->iconDownloadingImage = waiting->AddComponent<ui::Image>();
        return t;
    }
    ProbeGrid* MakeGrid(bool withGroup = true) {
        GameObject* g = GameObject::Create("Grid");
        // The object stays inactive until the templates are set, so the grid's first enable
        // already sees a complete setup. Activating it earlier would start it without templates.
        g->SetActive(false);
        if (withGroup) g->AddComponent<ui::ToggleGroup>();
        auto* grid = g->AddComponent<ProbeGrid>();
        grid->togglePrefab = toggleTemplate;
        grid->labelPrefab = labelTemplate;
        g->SetActive(true);
        return grid;
    }
    std::vector<std::string> Ids(int n, const std::string& prefix = "thumbnails/hair_") {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
        return v;
    }

    FakeManifest manifest;
    std::shared_ptr<GameObject> toggleTemplate, labelTemplate;
    // Captures for the whole test and is not cleared between steps, so Contains also finds lines
    // logged by earlier cases.
    LogCapture log;
};

}  // namespace

// Ten local thumbnails: the cells appear a frame after the grid is enabled, then one thumbnail is loaded per
// frame, in ID order, so the tenth is shown exactly ten frames after the first frame of loading began.
TEST_F(IconContainerTest, OneThumbnailLoadPerFrame) {
    manifest.ids = Ids(10);
    for (auto& id : manifest.ids) manifest.local.insert(id);
    ProbeGrid* grid = MakeGrid();
    EXPECT_TRUE(grid->createdGameObjects.empty());
    Engine::Step();
    ASSERT_EQ(grid->createdGameObjects.size(), 10u);
    EXPECT_TRUE(manifest.loads.empty());
    std::vector<size_t> perFrame;
    // Two frames more than there are thumbnails, to show that the count stops at ten once the
    // queue is empty.
    for (int f = 0; f < 12; ++f) {
        Engine::Step();
        perFrame.push_back(ProbeIcon::shown.size());
    }
    EXPECT_EQ(perFrame, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}));
    EXPECT_EQ(ProbeIcon::shown, manifest.ids);
    for (auto& g : grid->createdGameObjects) {
        auto* cell = g->GetComponent<ProbeIcon>();
        EXPECT_TRUE(cell->iconReady);
        EXPECT_EQ(g->transform().parent(), grid->transform());
        EXPECT_FALSE(cell->iconDownloadingImage->gameObject()->activeSelf());
    }
}

TEST_F(IconContainerTest, TemplatesByIdAndFailedLoads) {
    struct Case {
        std::vector<std::string> ids;
        std::set<std::string> failing;
        int toggles, labels;
        std::vector<std::string> shown;
    } cases[] = {
        {{}, {}, 0, 0, {}},
        {{"thumbnails/a", "ui/thumbnail_label/tops", "thumbnails/b"}, {}, 2, 1, {"thumbnails/a", "ui/thumbnail_label/tops", "thumbnails/b"}},
        {{"thumbnails/a", "thumbnails/bad"}, {"thumbnails/bad"}, 2, 0, {"thumbnails/a"}},
    };
    for (const auto& c : cases) {
        // The static list must start empty for each case; otherwise the last case would see the
        // three IDs of the case before it as well as its own.
        ProbeIcon::shown.clear();
        manifest.ids = c.ids;
        manifest.local = {c.ids.begin(), c.ids.end()};
        manifest.failingLoads = c.failing;
        ProbeGrid* grid = MakeGrid();
        // One frame builds the cells and the longest list needs three more for its loads, which
        // leaves two spare.
        Engine::StepFrames(6);
        int toggles = 0, labels = 0;
        for (auto& g : grid->createdGameObjects) (g->GetComponent<ProbeLabel>() ? labels : toggles)++;
        EXPECT_EQ(toggles, c.toggles);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(ProbeIcon::shown, c.shown);
        if (!c.failing.empty()) {
            EXPECT_TRUE(log.Contains("Load asset failed, asset ID : thumbnails/bad"));
        }
        // Removed at once, so that this grid cannot act on the next case's script.
        DestroyImmediate(grid->gameObject());
    }
}

// Disabling destroys the cells and empties the queue: nothing queued before is loaded afterwards. After a
// quit, the disables that follow destroy nothing.
TEST_F(IconContainerTest, DisableTearsDownUnlessQuitting) {
    manifest.ids = Ids(5);
    for (auto& id : manifest.ids) manifest.local.insert(id);
    ProbeGrid* grid = MakeGrid();
    Engine::StepFrames(3);  // build + two loads
    ASSERT_EQ(manifest.loads.size(), 2u);
    // Copies of the references are kept because the grid's own list changes on disable. A Ref
    // turns false once its object is destroyed.
    std::vector<Ref<GameObject>> cells = grid->createdGameObjects;
    grid->gameObject()->SetActive(false);
    // Three IDs were still queued, and three frames would have loaded them all had the queue
    // survived.
    Engine::StepFrames(3);
    EXPECT_EQ(manifest.loads.size(), 2u);
    EXPECT_EQ(manifest.unloads, 1);
    EXPECT_TRUE(grid->iconLoadQueue->empty());
    for (auto& c : cells) EXPECT_FALSE(c);

    // Enabling again builds a fresh set.
    grid->gameObject()->SetActive(true);
    Engine::StepFrames(2);
    ASSERT_EQ(grid->createdGameObjects.size(), 5u);
    cells = grid->createdGameObjects;
    Engine::SendApplicationQuit();
    grid->gameObject()->SetActive(false);
    // The frame gives a deferred destroy time to take effect, so cells still alive afterwards were
    // really left alone.
    Engine::Step();
    EXPECT_EQ(manifest.unloads, 1);
    for (auto& c : cells) EXPECT_TRUE(c);
}

TEST_F(IconContainerTest, MissingGroupOrTemplateMakesNoCells) {
    manifest.ids = {"thumbnails/a", "ui/thumbnail_label/x"};
    manifest.local = {"thumbnails/a", "ui/thumbnail_label/x"};
    ProbeGrid* noGroup = MakeGrid(false);
    Engine::StepFrames(2);
    EXPECT_TRUE(noGroup->createdGameObjects.empty());
    EXPECT_TRUE(log.Contains("ToggleGroup is missing!"));
    DestroyImmediate(noGroup->gameObject());

    // Built by hand because MakeGrid sets both templates.
    GameObject* g = GameObject::Create("Grid2");
    g->SetActive(false);
    g->AddComponent<ui::ToggleGroup>();
    auto* grid = g->AddComponent<ProbeGrid>();
    grid->togglePrefab = toggleTemplate;  // no label template
    g->SetActive(true);
    Engine::StepFrames(2);
    // A missing template costs just the IDs that need it: the toggle cell is made and the label ID
    // is skipped. A missing group, as above, stops the whole build.
    EXPECT_EQ(grid->createdGameObjects.size(), 1u);
    EXPECT_TRUE(log.Contains("Icon prefab is missing during creation"));
}

// A grid with a flow layout has it lay out the cells it made, in ID order; an empty list still sets the
// grid's height (to nothing).
TEST_F(IconContainerTest, FlowLayoutPlacesTheMadeCells) {
    toggleTemplate->AddComponent<ui::RectTransform>()->sizeDelta = {100, 40};
    for (int n : {3, 0}) {
        SCOPED_TRACE(n);
        manifest.ids = Ids(n);
        for (auto& id : manifest.ids) manifest.local.insert(id);
        GameObject* g = GameObject::Create("Grid");
        g->SetActive(false);
        g->AddComponent<ui::ToggleGroup>();
        auto* rect = g->AddComponent<ui::RectTransform>();
        // The 999 is a height the layout has to replace in both cases, including the one with no
        // cells.
        rect->sizeDelta = {250, 999};
        auto* layout = g->AddComponent<Tavimo::UI::MixedLayoutGroup>();
        layout->gridWidth = 250;
        auto* grid = g->AddComponent<ProbeGrid>();
        grid->togglePrefab = toggleTemplate;
        grid->labelPrefab = labelTemplate;
        g->SetActive(true);
        Engine::StepFrames(4);
        ASSERT_EQ(grid->createdGameObjects.size(), static_cast<size_t>(n));
        // Two cells of width 100 fit into 250, but a third would reach 300, so it starts a second
        // row at y -40. Two rows of 40 give the height of 80 checked below.
        const Vector2 where[] = {{0, 0}, {100, 0}, {0, -40}};
        for (int i = 0; i < n; ++i) {
            auto* cell = grid->createdGameObjects[i]->GetComponent<ui::RectTransform>();
            EXPECT_FLOAT_EQ(cell->anchoredPosition.x, where[i].x) << i;
            EXPECT_FLOAT_EQ(cell->anchoredPosition.y, where[i].y) << i;
        }
        EXPECT_FLOAT_EQ(rect->rect().height, n ? 80 : 0);
        DestroyImmediate(g);
    }
}

// A thumbnail that is not on the device is downloaded first; a failed download is tried again every 3 s
// while the cell is shown, and a hidden cell queues its load instead. A success queues the load.
TEST_F(IconContainerTest, DownloadRetriesWhileShown) {
    // The ID is not put into the local set, which is what sends the cell down the download path.
    manifest.ids = {"thumbnails/far"};
    ProbeGrid* grid = MakeGrid();
    Engine::Step();
    ASSERT_EQ(manifest.downloads.size(), 1u);
    Icon* cell = grid->createdGameObjects[0]->GetComponent<Icon>();
    EXPECT_TRUE(cell->iconDownloadingImage->gameObject()->activeSelf());

    manifest.tasks[0]->Complete(false);
    Engine::StepFrames(80);  // 2.67 s at 1/30 s: not yet
    EXPECT_EQ(manifest.downloads.size(), 1u);
    // 80 + 12 = 92 frames, just past the 90 that make up 3 s.
    Engine::StepFrames(12);
    ASSERT_EQ(manifest.downloads.size(), 2u);
    // The failed task has lost its listener, so completing it again could not reach the cell.
    EXPECT_EQ(manifest.tasks[0]->onDownloadComplete.Count(), 0);

    manifest.tasks[1]->Complete(true);
    Engine::StepFrames(2);
    EXPECT_EQ(manifest.loads, std::vector<std::string>{"thumbnails/far"});
    EXPECT_TRUE(cell->iconReady);

    // Hidden cell: a failure queues the load, no retry.
    cell->iconDownloadTask = nullptr;
    // The request is expected before another frame is stepped, so the coroutine has to reach its
    // download call as it starts.
    cell->StartCoroutine(cell->StartDownload("thumbnails/far", 0));
    ASSERT_EQ(manifest.downloads.size(), 3u);
    cell->gameObject()->SetActive(false);
    manifest.tasks[2]->Complete(false);
    // No frame has passed since Complete, so the failure handler itself queues the load; the
    // hidden cell's coroutines are not needed for it.
    EXPECT_EQ(grid->iconLoadQueue->size(), 1u);
    // 120 frames are 4 s, well past the 3 s after which a shown cell would have retried.
    Engine::StepFrames(120);
    EXPECT_EQ(manifest.downloads.size(), 3u);
}

// A cell destroyed while its download runs leaves no listener behind.
TEST_F(IconContainerTest, DestroyedCellUnsubscribes) {
    manifest.ids = {"thumbnails/far"};
    ProbeGrid* grid = MakeGrid();
    Engine::Step();
    ASSERT_EQ(manifest.tasks.size(), 1u);
    EXPECT_EQ(manifest.tasks[0]->onDownloadComplete.Count(), 1);
    // The immediate form matters: the count is checked with no frame between, so the cell must
    // unsubscribe while it is being destroyed.
    DestroyImmediate(grid->createdGameObjects[0].get());
    EXPECT_EQ(manifest.tasks[0]->onDownloadComplete.Count(), 0);
    // A listener left behind would be called here on a destroyed cell. There is no expectation
    // after this; the test passes by getting through it.
    manifest.tasks[0]->Complete(true);
    Engine::Step();
}

// Runs without the fixture, so it boots the engine, registers the types and shuts down itself.
TEST(ObjectPoolSpawn, ReusesReleasedInstancesAtTheOrigin) {
    Engine::Boot();
    Tavimo::UI::RegisterIconTypes();
    TypeRegistry::Register<ProbeIcon, Icon>("ProbeIcon");
    auto t = GameObject::CreateTemplate("T");
    t->AddComponent<ProbeIcon>();
    // An offset on the template shows that Spawn sets the origin rather than keeping the
    // template's position.
    t->transform().SetLocalPosition({5, 6, 7});
    ProbeIcon* a = Utils::ObjectPool::Spawn<ProbeIcon>(t);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->transform()->position(), (Vector3{0, 0, 0}));
    Utils::ObjectPool::Release(a);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    // Moved while in the pool, so the position check after the second Spawn proves that reuse
    // resets it too.
    a->transform()->SetPosition({1, 1, 1});
    ProbeIcon* b = Utils::ObjectPool::Spawn<ProbeIcon>(t);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(b->gameObject()->activeSelf());
    EXPECT_EQ(b->transform()->position(), (Vector3{0, 0, 0}));
    // The one released instance is in use again as b, so the pool has to make a new one.
    EXPECT_NE(Utils::ObjectPool::Spawn<ProbeIcon>(t), b);
    EXPECT_EQ(Utils::ObjectPool::Spawn<ProbeIcon>(nullptr), nullptr);
    Engine::Shutdown();
}
