/*
 * Runs the QFrame asset classes against real packs, images and folders written to disk during the
 * test, and against a fake HTTP transport. The pack tests go through a ResourceManager component
 * whose bookkeeping is static, so its fixture resets that state and unloads every pack around each
 * test. The path and texture tests call static helpers directly and put shared settings back
 * themselves. The loader tests follow a texture from cache, save file or transport to its
 * callback, stepping engine frames until the answer arrives. Several checks compare pointers
 * instead of contents, because what they test is whether an object was reused or built again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "assets/AssetUtils.h"
#include "assets/ResLoader.h"
#include "assets/ResourceManager.h"
#include "assets/TextureUtils.h"
#include "platform/App.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/EngineFixture.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Writes a pack with three fixed names of three different types, so one file serves text, texture
// and template loads. Only the text of Notes varies, which lets a test tell which of two packs
// answered. The path comes back in the string form the manager's calls take. A failed write marks
// the test as failed but still returns the path.
std::string WritePack(const fs::path& path, const std::string& notes) {
    PackWriter w;
    w.Add("Notes", AssetKind::TextAsset, "notes.txt", notes);
    Texture2D t(2, 2);
    w.Add("Tex", AssetKind::Texture2D, "tex.png", t.EncodeToPNG());
    w.Add("Figure", AssetKind::GameObject, "f.glb", ExportGlb(BuildSkinnedFigure({.name = "Figure", .triangles = 4, .bones = 1})));
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(w.WriteFile(path.string()));
    return path.string();
}

// Encodes a 3x2 image in which only pixel (1, 1) is set. A caller picks the red value and reads
// that same pixel back after a load. PNG is lossless, so the values can be compared exactly.
std::vector<uint8_t> Png(uint8_t red) {
    Texture2D t(3, 2);
    t.SetPixel(1, 1, {red, 2, 3, 255});
    return t.EncodeToPNG();
}

// Gives each test one awake manager and no open packs. Both the manager's cache and the list of
// open packs outlive a single test, so whatever one test left there would change the counts seen
// by the next.
class ResourceManagerTest : public EngineTest {
protected:
    // The static state is reset before the manager is added, because adding it to an active object
    // awakes it and marks the class as initialised. A reset placed after that line would undo the
    // initialisation, and the loads would throw.
    void SetUp() override {
        EngineTest::SetUp();
        QFrame::ResourceManager::ResetForTests();
        AssetPack::UnloadAll(true);
        QFrame::ResourceManager::Register();
        rm = GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
    }
    // Drops the cache and the packs while the engine is still up, then lets the base fixture take
    // it down.
    void TearDown() override {
        QFrame::ResourceManager::ResetForTests();
        AssetPack::UnloadAll(true);
        EngineTest::TearDown();
    }
    // Not owned here: the component belongs to its GameObject, and SetUp makes a new one for every
    // test.
    QFrame::ResourceManager* rm = nullptr;
};

}  // namespace

// The fixture has already initialised the class, so the reset takes it back to the state before
// any manager awoke. Adding the second manager to an inactive object holds back its awake step,
// which leaves a usable pointer to an uninitialised manager.
TEST_F(ResourceManagerTest, LoadsRaiseBeforeAnyManagerWasCreated) {
    QFrame::ResourceManager::ResetForTests();
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    auto* idle = off->AddComponent<QFrame::ResourceManager>();  // not awake: not initialised
    EXPECT_FALSE(QFrame::ResourceManager::isInit());
    EXPECT_THROW(idle->LoadAsset<TextAsset>("a.pack", "Notes"), std::logic_error);
    bool called = false;
    // The asynchronous form throws from the call itself and does not report through the callback.
    // The flag is checked again after the manager awakes, which shows that the rejected request
    // was not queued for later.
    EXPECT_THROW(idle->LoadAssetAsync<TextAsset>("a.pack", "Notes", [&](auto) { called = true; }), std::logic_error);
    off->SetActive(true);  // awakes now
    EXPECT_TRUE(QFrame::ResourceManager::isInit());
    EXPECT_FALSE(called);
}

// Every bad name gives a null result instead of an exception. Empty names are also logged at Info
// level, with a separate message for the pack name and the asset name.
TEST_F(ResourceManagerTest, EmptyNamesAndMissingAssets) {
    const auto path = WritePack(dir_ / "a" / "p.pack", "A");
    LogCapture log;
    EXPECT_EQ(rm->LoadAsset<TextAsset>("", "Notes"), nullptr);
    EXPECT_EQ(rm->LoadAsset<TextAsset>(path, ""), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Info, "ResourceManager::LoadAsset abName is empty"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "ResourceManager::LoadAsset assetName is empty"), 1);
    EXPECT_EQ(rm->LoadAsset<TextAsset>(path, "Nope"), nullptr);
    // The pack does hold Notes, but as a TextAsset. A type mismatch gives the same null as an
    // absent name, so a caller can't tell the two apart from the result.
    EXPECT_EQ(rm->LoadAsset<Texture2D>(path, "Notes"), nullptr);  // another type
    auto tmpl = rm->LoadAsset<GameObject>(path, "Figure");
    ASSERT_TRUE(tmpl);
    // A GameObject load yields the template itself, which must be instantiated before it appears
    // in a scene.
    EXPECT_TRUE(tmpl->IsTemplate());
}

// The cache key is the file name without its folder. Both paths reduce to p.pack, so the second
// load finds the entry made by the first and reads text A although it was given the path of pack
// B.
TEST_F(ResourceManagerTest, TwoPathsWithTheSameFileNameShareOneEntry) {
    const auto a = WritePack(dir_ / "a" / "p.pack", "A");
    const auto b = WritePack(dir_ / "b" / "p.pack", "B");
    EXPECT_EQ(rm->LoadAsset<TextAsset>(a, "Notes")->text, "A");
    EXPECT_EQ(rm->LoadAsset<TextAsset>(b, "Notes")->text, "A");  // the first opened wins
    EXPECT_EQ(QFrame::ResourceManager::CacheSize(), 1u);
    EXPECT_TRUE(rm->HasAssetBundle("p.pack"));
    // Emptying the cache frees the key p.pack. The next load then opens the path it is really
    // given, and B appears.
    rm->Clear(true);
    EXPECT_EQ(rm->LoadAsset<TextAsset>(b, "Notes")->text, "B");
}

// A failed open must not block the name for good. The entry it leaves holds no pack, and the next
// lookup treats that as a reason to open the file again. Here the file is written between the two
// loads, so the second one succeeds.
TEST_F(ResourceManagerTest, AFailedOpenIsTriedAgain) {
    const fs::path path = dir_ / "late" / "late.pack";
    LogCapture log;
    EXPECT_EQ(rm->LoadAsset<TextAsset>(path.string(), "Notes"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "ResourceManager::LoadAssetImpl Load AssetBundle error => " + path.string()), 1);
    EXPECT_TRUE(rm->HasAssetBundle("late.pack"));  // an empty entry stays until the next lookup
    WritePack(path, "now");
    auto notes = rm->LoadAsset<TextAsset>(path.string(), "Notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->text, "now");
}

// The flag of Clear decides whether loaded assets die with their packs. With false the packs are
// unloaded but a texture already handed out stays alive, and with true the textures of the packs
// still open die as well.
TEST_F(ResourceManagerTest, ClearWithAndWithoutAssets) {
    const auto path = WritePack(dir_ / "c.pack", "C");
    auto first = rm->LoadAsset<Texture2D>(path, "Tex");
    auto outside = AssetPack::OpenFile(path);  // opened past the cache: Clear reaches it too
    rm->Clear(false);
    EXPECT_TRUE(first->alive());
    EXPECT_FALSE(outside->loaded());
    EXPECT_EQ(QFrame::ResourceManager::CacheSize(), 0u);
    auto second = rm->LoadAsset<Texture2D>(path, "Tex");  // the pack is opened again
    ASSERT_TRUE(second);
    // A reopened pack builds its own asset objects, so the same name now gives a different
    // texture.
    EXPECT_NE(second, first);
    rm->Clear(true);
    EXPECT_FALSE(second->alive());
    // The first texture came from the pack that Clear(false) had already unloaded. It no longer
    // belongs to an open pack, so Clear(true) doesn't reach it.
    EXPECT_TRUE(first->alive());
    EXPECT_TRUE(AssetPack::OpenPacks().empty());
}

// Here the packs are unloaded behind the manager's back, so its entry refers to a pack that is no
// longer loaded. The next load has to notice this and open the file again instead of answering
// from the dead pack.
TEST_F(ResourceManagerTest, APackUnloadedElsewhereIsReopened) {
    const auto path = WritePack(dir_ / "d.pack", "D");
    auto before = rm->LoadAsset<TextAsset>(path, "Notes");
    AssetPack::UnloadAll(true);
    EXPECT_FALSE(before->alive());
    auto after = rm->LoadAsset<TextAsset>(path, "Notes");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->text, "D");
    // Unloading takes the full path and HasAssetBundle the bare file name, yet both reach the same
    // entry, because the path is cut down to d.pack. The true flag kills the loaded text too.
    rm->UnLoadAssetBundle(path, true);
    EXPECT_FALSE(after->alive());
    EXPECT_FALSE(rm->HasAssetBundle("d.pack"));
}

// Four requests for one pack are made before any frame runs, so they all arrive while the pack is
// still to be opened. Each one must be answered exactly once, whether its asset exists, has
// another type or is a template.
TEST_F(ResourceManagerTest, AsyncLoadsShareOneOpenAndAlwaysCallBack) {
    const auto path = WritePack(dir_ / "e.pack", "E");
    std::vector<std::shared_ptr<TextAsset>> got;
    int calls = 0;
    // The callbacks write to locals by reference, so the test has to wait for all of them before
    // it returns. The comma runs the push before the count, so a full count means the results are
    // already stored.
    rm->LoadAssetAsync<TextAsset>(path, "Notes", [&](std::shared_ptr<TextAsset> t) { got.push_back(t), ++calls; });
    rm->LoadAssetAsync<TextAsset>(path, "Notes", [&](std::shared_ptr<TextAsset> t) { got.push_back(t), ++calls; });
    // Starts as a real texture so that the null check below proves the callback delivered null.
    // Had it started as null, a callback that never ran would look the same.
    std::shared_ptr<Texture2D> wrongType = std::make_shared<Texture2D>();
    rm->LoadAssetAsync<Texture2D>(path, "Notes", [&](std::shared_ptr<Texture2D> t) { wrongType = t, ++calls; });
    std::shared_ptr<GameObject> figure;
    rm->LoadAssetAsync<GameObject>(path, "Figure", [&](std::shared_ptr<GameObject> g) { figure = g, ++calls; });
    // No callback runs inside LoadAssetAsync. Callers can rely on their own next lines running
    // first.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(Engine::StepUntil([&] { return calls == 4; }, 30));
    ASSERT_EQ(got.size(), 2u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0], got[1]);  // one pack, one asset object
    EXPECT_EQ(wrongType, nullptr);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->IsTemplate());
    EXPECT_EQ(AssetPack::OpenPacks().size(), 1u);
    // A key left here would mean that a finished open still counts as running.
    EXPECT_TRUE(QFrame::ResourceManager::LoadingKeys().empty());

    LogCapture log;
    bool missingCalled = false;
    std::shared_ptr<TextAsset> missing = std::make_shared<TextAsset>();
    const std::string nowhere = (dir_ / "nowhere.pack").string();
    // A pack that can't be opened still answers its caller, with null. The error carries another
    // method name than the synchronous path does, so the log shows which route failed.
    rm->LoadAssetAsync<TextAsset>(nowhere, "Notes", [&](std::shared_ptr<TextAsset> t) { missing = t, missingCalled = true; });
    ASSERT_TRUE(Engine::StepUntil([&] { return missingCalled; }, 30));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "ResourceManager::LoadAssetBundleImpl load error => " + nowhere), 1);
}

// Each search pattern holds a question mark that is replaced by the requested name, and the
// patterns are tried in list order. With the pattern ending in bundles/?, the name hair01 becomes
// bundles/hair01. The list is static and this test has no fixture, so it clears the list at both
// ends.
TEST(AssetUtils, SearchPathsAndFindFile) {
    const fs::path root = fs::temp_directory_path() / "tavimo_asset_utils";
    // Files left behind by an interrupted run could turn a lookup that should fail into a hit.
    fs::remove_all(root);
    fs::create_directories(root / "bundles");
    fs::create_directories(root / "film" / "suit01");
    // hair01 goes into both folders and only_film into one. The first shows which pattern has
    // priority, the second that the search goes on after a miss. Each stream is a temporary, so
    // its file is closed before the next statement.
    std::ofstream(root / "bundles" / "hair01") << "b";
    std::ofstream(root / "film" / "hair01") << "f";
    std::ofstream(root / "film" / "only_film") << "f";
    QFrame::AssetUtils::ClearSearchPath();
    const std::string bundle = (root / "bundles").string() + "/?";
    const std::string film = (root / "film").string() + "/?";
    EXPECT_TRUE(QFrame::AssetUtils::AddSearchPath(bundle, false));
    EXPECT_TRUE(QFrame::AssetUtils::AddSearchPath(film, false));
    // The true flag asks for the front of the list, but a pattern already present is refused and
    // not moved, so film stays second.
    EXPECT_FALSE(QFrame::AssetUtils::AddSearchPath(film, true));  // a duplicate keeps its place
    EXPECT_EQ(QFrame::AssetUtils::SearchPaths(), (std::vector<std::string>{bundle, film}));
    struct Case {
        std::string name, expect;
    } cases[] = {
        {"", ""},
        {"hair01", (root / "bundles" / "hair01").string()},  // the earlier pattern wins
        {"only_film", (root / "film" / "only_film").string()},
        {"suit01", (root / "film" / "suit01").string()},      // a folder is found too
        {"missing", ""},
        {"../film/hair01", ""},                                // names never leave the search folders
    };
    for (const auto& c : cases) EXPECT_EQ(QFrame::AssetUtils::FindFile(c.name), c.expect) << c.name;
    auto copy = QFrame::AssetUtils::SearchPaths();
    copy.clear();
    EXPECT_EQ(QFrame::AssetUtils::SearchPaths().size(), 2u);
    // The result tells whether something was removed, so the second call for the same pattern
    // gives false. With bundles gone, hair01 is found in film.
    EXPECT_TRUE(QFrame::AssetUtils::RemoveSearchPath(bundle));
    EXPECT_FALSE(QFrame::AssetUtils::RemoveSearchPath(bundle));
    EXPECT_EQ(QFrame::AssetUtils::FindFile("hair01"), (root / "film" / "hair01").string());
    // With the flag set, a new pattern goes to the front and not to the end.
    EXPECT_TRUE(QFrame::AssetUtils::AddSearchPath(bundle, true));
    EXPECT_EQ(QFrame::AssetUtils::SearchPaths().front(), bundle);
    QFrame::AssetUtils::ClearSearchPath();
    fs::remove_all(root);
}

// The format follows from the platform and the support flag together. Android with support gives
// ETC2_RGBA8, and without it falls back to RGBA32. The Windows editor row expects the Android
// format and the macOS editor row the iPhone one, while the Linux player gets RGBA32 even with the
// flag set.
TEST(TextureUtils, FormatByPlatformAndBadInput) {
    const auto png = Png(7);
    struct Case {
        RuntimePlatform platform;
        bool supported;
        TextureFormat format;
    } cases[] = {
        {RuntimePlatform::LinuxPlayer, true, TextureFormat::RGBA32},
        {RuntimePlatform::Android, true, TextureFormat::ETC2_RGBA8},
        {RuntimePlatform::Android, false, TextureFormat::RGBA32},
        {RuntimePlatform::IPhonePlayer, true, TextureFormat::PVRTC_RGBA4},
        {RuntimePlatform::IPhonePlayer, false, TextureFormat::RGBA32},
        {RuntimePlatform::OSXEditor, true, TextureFormat::PVRTC_RGBA4},
        {RuntimePlatform::WindowsEditor, true, TextureFormat::ETC2_RGBA8},
    };
    for (const auto& c : cases) {
        App::SetPlatform(c.platform);
        QFrame::TextureUtils::compressedFormatSupported = c.supported;
        // The zeros are the requested width and height. The decoded image sets the size, so 3 is
        // expected below for every platform.
        auto t = QFrame::TextureUtils::CreateTexture(0, 0, png);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->format(), c.format);
        EXPECT_EQ(t->width(), 3);  // the image's own size
        EXPECT_EQ(t->GetPixel(1, 1).r, 7);
    }
    // Both the flag and the platform are global, so without these two lines the last row of the
    // table would stay in force for later tests.
    QFrame::TextureUtils::compressedFormatSupported = true;
    App::ResetFacts();
    // Empty input and bytes that are not an image give null instead of a blank texture. The last
    // check covers the string overload.
    EXPECT_EQ(QFrame::TextureUtils::CreateTexture(0, 0, std::vector<uint8_t>{}), nullptr);
    EXPECT_EQ(QFrame::TextureUtils::CreateTexture(0, 0, std::vector<uint8_t>{1, 2, 3}), nullptr);
    EXPECT_EQ(QFrame::TextureUtils::CreateTexture(0, 0, std::string()), nullptr);
}

namespace {
// Connects the loader to a fake transport, so each test decides what a URL answers and can count
// the requests that were really made.
class ResLoaderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fake = std::make_shared<FakeHttpTransport>();
        HttpClient::SetTransport(fake);
        // Requests move on only when the client is pumped. Tying that to the network phase lets
        // StepUntil drive a download to its callback.
        Engine::AddFrameHook(FramePhase::Network, [] { HttpClient::Pump(); });
        QFrame::ResLoader::Register();
        loader = GameObject::Create("ResLoader")->AddComponent<QFrame::ResLoader>();
    }
    // The engine goes down first, while the transport is still installed. Only then does the
    // client let go of the fake, so it does not carry over into the next test.
    void TearDown() override {
        EngineTest::TearDown();
        HttpClient::SetTransport(nullptr);
    }
    // Shared with the HTTP client. The test keeps its own handle to set answers and to read the
    // request list.
    std::shared_ptr<FakeHttpTransport> fake;
    QFrame::ResLoader* loader = nullptr;
};
}  // namespace

// A failed read leaves an entry with no texture under the path. Such an entry counts as a miss, so
// the load after the file is written reads the disk, while the one after that returns the same
// object.
TEST_F(ResLoaderTest, FileTexturesAndEmptyEntries) {
    const std::string path = (dir_ / "img.png").string();
    LogCapture log;
    EXPECT_EQ(loader->LoadTexture(path), nullptr);
    ASSERT_EQ(loader->caches().count(path), 1u);
    EXPECT_EQ(loader->caches().at(path), nullptr);  // an entry holding none
    EXPECT_TRUE(log.Contains("read file exception"));
    const auto png = Png(50);
    // The stream is a temporary that closes at the end of the statement, so the whole image is on
    // disk before the loader reads it. Binary mode keeps the PNG bytes unchanged on platforms that
    // translate line ends.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    auto t = loader->LoadTexture(path);  // read again
    ASSERT_TRUE(t);
    EXPECT_EQ(loader->LoadTexture(path), t);
    loader->Clear();
    // The test still holds a shared pointer, so the object exists but reads as dead. Holding a
    // texture does not protect it from Clear.
    EXPECT_FALSE(t->alive());  // the cache owned it
    EXPECT_TRUE(loader->caches().empty());
}

// The save file is looked for before any request is made. In the first round it answers with an
// empty cache, and in the second it answers again after Clear, so the result can't have come from
// memory.
TEST_F(ResLoaderTest, UrlWithSaveFilePresentIsNeverFetched) {
    const std::string url = "http://icons.test/a.png";
    const std::string save = (dir_ / "bundles" / "12345").string();
    const auto png = Png(90);
    fs::create_directories(dir_ / "bundles");
    std::ofstream(save, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    for (int round = 0; round < 2; ++round) {
        std::shared_ptr<Texture2D> got;
        loader->LoadTexture(url, save, [&](std::shared_ptr<Texture2D> t) { got = t; });
        ASSERT_TRUE(got) << round;  // at once, from disk
        EXPECT_EQ(got->GetPixel(1, 1).r, 90);
        loader->Clear();  // even after the cache is emptied, the file answers
    }
    EXPECT_TRUE(fake->Requests().empty());
}

// The second call arrives while the first download is still running. It must join that download
// with a warning instead of sending a request of its own.
TEST_F(ResLoaderTest, UrlFetchedOnceWritesItsSaveFileAndAnswersEveryWaiter) {
    const std::string url = "http://icons.test/b.png";
    const std::string save = (dir_ / "bundles" / "b_icon").string();
    const auto png = Png(120);
    fake->Answer(url, FakeHttpAnswer::Ok(std::string(png.begin(), png.end())));
    std::shared_ptr<Texture2D> first, second;
    int firstCalls = 0, secondCalls = 0;
    LogCapture log;
    loader->LoadTexture(url, save, [&](auto t) { first = t, ++firstCalls; });
    loader->LoadTexture(url, save, [&](auto t) { second = t, ++secondCalls; });
    EXPECT_EQ(log.Count(LogLevel::Warning, "asset is loading => " + url), 1);
    // Waits for the first callback only. The check on secondCalls follows without another wait, so
    // both waiters must be answered by the time this returns.
    ASSERT_TRUE(Engine::StepUntil([&] { return firstCalls > 0; }, 60));
    EXPECT_EQ(fake->Requests().size(), 1u);
    ASSERT_TRUE(first);
    EXPECT_EQ(second, first);  // the second caller is answered with the same result
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(first->GetPixel(1, 1).r, 120);
    // The test itself does not create the bundles folder, so the loader has to be able to write
    // into a folder that may not exist yet.
    ASSERT_TRUE(fs::exists(save));
    Texture2D fromDisk;
    std::ifstream in(save, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is decoded and compared by pixels, which shows that it is a usable image and not
    // just present.
    ASSERT_TRUE(fromDisk.LoadImage(bytes));
    EXPECT_EQ(fromDisk.pixels(), first->pixels());
    // Later calls are answered from the cache at once.
    std::shared_ptr<Texture2D> third;
    loader->LoadTexture(url, save, [&](auto t) { third = t; });
    EXPECT_EQ(third, first);
    EXPECT_TRUE(loader->loading().empty());
}

// Covers two ways to fail: an error status, and a good status whose body is no image. Both results
// start as real textures, so a null afterwards proves that the callback delivered it.
TEST_F(ResLoaderTest, FailedRequestCallsBackWithNoneAndWritesNothing) {
    const std::string url = "http://icons.test/missing.png";
    const std::string save = (dir_ / "bundles" / "missing").string();
    fake->Answer(url, FakeHttpAnswer::Status(404, "Not Found", "no"));
    const std::string bad = "http://icons.test/bad.png";
    fake->Answer(bad, FakeHttpAnswer::Ok("not an image"));
    LogCapture log;
    int calls = 0;
    std::shared_ptr<Texture2D> got = std::make_shared<Texture2D>(), gotBad = std::make_shared<Texture2D>();
    loader->LoadTexture(url, save, [&](auto t) { got = t, ++calls; });
    // This overload takes no save path, so its result is kept in memory only.
    loader->LoadTexture(bad, [&](auto t) { gotBad = t, ++calls; });
    ASSERT_TRUE(Engine::StepUntil([&] { return calls == 2; }, 60));
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(gotBad, nullptr);
    // The save file is trusted ahead of the network on later calls, so an error body written there
    // would keep being used as the icon.
    EXPECT_FALSE(fs::exists(save));
    EXPECT_GE(log.Count(LogLevel::Error, "404"), 1);
    EXPECT_GE(log.Count(LogLevel::Error, "not a PNG or JPEG"), 1);
    EXPECT_TRUE(loader->loading().empty());
    // A file URL is read from disk, through the same cache.
    const std::string file = (dir_ / "local.png").string();
    const auto png = Png(33);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::shared_ptr<Texture2D> local;
    loader->LoadTexture("file://" + file, [&](auto t) { local = t; });
    ASSERT_TRUE(Engine::StepUntil([&] { return local != nullptr; }, 10));
    EXPECT_EQ(local->GetPixel(1, 1).r, 33);
    EXPECT_EQ(fake->Requests().size(), 2u);  // only the two HTTP URLs went to the transport
    // Empty URLs never call back.
    bool called = false;
    loader->LoadTexture("", [&](auto) { called = true; });
    loader->LoadTexture("", save, [&](auto) { called = true; });
    // Frames are stepped so that a callback merely delayed to a later frame would still be caught.
    Engine::StepFrames(3);
    EXPECT_FALSE(called);
}
