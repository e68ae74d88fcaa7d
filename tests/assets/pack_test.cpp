/*
 * Builds packs with PackWriter, opens them through AssetPack from a file or from memory, and
 * checks what the loads return. A pack is an archive with an index; opening it checks the
 * structure, and an asset's content is decoded when LoadAsset asks for it by name. Damage to the
 * archive or index is therefore expected to show on opening, and bad content on loading. AssetPack
 * keeps a process-wide list of open packs, which the fixture empties before and after its tests.
 * Failures are checked through both the returned reason and the captured log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/assets/Pack.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Each pixel carries its own position in green and blue, so a flipped or swapped axis shows: with
// red 200, pixel (3, 2) must read back as {200, 3, 2, 255}. The casts to a byte keep positions
// distinct only up to 256 pixels a side.
std::vector<uint8_t> Png(int w, int h, uint8_t red) {
    Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.SetPixel(x, y, {red, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255});
    return t.EncodeToPNG();
}

// One pack holding every asset kind.
PackWriter FullPack() {
    PackWriter w;
    w.Add("Figure", AssetKind::GameObject, "figure.glb", ExportGlb(BuildSkinnedFigure({.name = "Figure", .triangles = 24, .bones = 3})));
    w.Add("Skin", AssetKind::Texture2D, "tex/skin.png", Png(8, 4, 200));
    w.Add("Config", AssetKind::Json, "config.json", std::string(R"({"speed": 2, "names": ["a", "b"]})"));
    w.Add("Notes", AssetKind::TextAsset, "notes.txt", std::string("hello pack\nline two"));
    Model clipModel = BuildSkinnedFigure({.name = "Figure", .triangles = 4, .bones = 3});
    // Relies on BuildSkinnedFigure adding a clip by default; withClip = false leaves it out, as
    // the NoClip asset further down does.
    clipModel.animations[0]->name = "Wave";
    w.Add("Wave", AssetKind::AnimationClip, "wave.glb", ExportGlb(clipModel));
    // The texture is referred to by its asset name "Skin", not by its file tex/skin.png, so
    // loading the material has to resolve another entry of the same pack.
    w.Add("Cloth", AssetKind::Material, "cloth.mat.json",
          std::string(R"({"shader":"Tavemo/Cloth","floats":{"_Outline":0.66},"colors":{"_Color":[1,0.5,0.25,1]},)"
                      R"("vectors":{"_Tiling":[2,2,0,0]},"textures":{"_MainTex":"Skin"}})"));
    // The upper-case extension is deliberate: the format must come back as "wav". The eight bytes
    // hold no sound, so the load has to hand them over without decoding them.
    w.Add("Hello", AssetKind::AudioClip, "hello.WAV", std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 2, 3, 4});
    return w;
}

class PackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name gives each test its own directory. Removing it first clears what a run
        // that never reached TearDown left behind.
        dir_ = fs::temp_directory_path() / ("tavimo_pack_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A pack still open from an earlier test would spoil the checks on OpenPacks(), which
        // expect exactly two packs or none.
        AssetPack::UnloadAll(true);
    }
    void TearDown() override {
        // Packs are closed before the directory holding their files goes away.
        AssetPack::UnloadAll(true);
        fs::remove_all(dir_);
    }
    std::string Write(const PackWriter& w, const std::string& name, const std::string* index = nullptr) {
        const std::string path = (dir_ / name).string();
        std::string why;
        // gtest's ASSERT macros need a function returning void, so a failed write is reported here
        // with its reason and the path is returned all the same; the caller's own check on the
        // opened pack then stops the test.
        EXPECT_TRUE(w.WriteFile(path, &why, index)) << why;
        return path;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(PackTest, EveryAssetKindRoundTrips) {
    auto pack = AssetPack::OpenFile(Write(FullPack(), "full.pack"));
    ASSERT_TRUE(pack);
    // The expected main asset is the one added first, and the names below come back in the order
    // of the Add calls.
    EXPECT_EQ(pack->mainAssetName(), "Figure");
    EXPECT_EQ(pack->GetAllAssetNames(),
              (std::vector<std::string>{"Figure", "Skin", "Config", "Notes", "Wave", "Cloth", "Hello"}));

    auto figure = pack->LoadAsset<ModelAsset>("Figure");
    ASSERT_TRUE(figure);
    const Model& m = figure->model;
    EXPECT_EQ(m.materials.size(), 2u);
    ASSERT_EQ(m.meshes.size(), 1u);
    EXPECT_EQ(m.meshes[0]->GetBlendShapeIndex("smile"), 0);
    // One bind pose and one joint for each of the three bones FullPack asks for; a mismatch would
    // break the skinning.
    EXPECT_EQ(m.meshes[0]->bindposes.size(), 3u);
    EXPECT_EQ(m.skins[0].joints.size(), 3u);

    auto skin = pack->LoadAsset<Texture2D>("Skin");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->width(), 8);
    EXPECT_EQ(skin->GetPixel(3, 2), (Rgba8{200, 3, 2, 255}));

    auto config = pack->LoadAsset<JsonAsset>("Config");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->data["speed"], 2);
    EXPECT_EQ(config->data["names"][1], "b");

    auto notes = pack->LoadAsset<TextAsset>("Notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->text, "hello pack\nline two");

    auto wave = pack->LoadAsset<AnimationClip>("Wave");
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->name, "Wave");
    // FullPack adds no event itself: this one comes with the builder's clip and has to survive the
    // GLB export and import.
    ASSERT_EQ(wave->events.size(), 1u);
    EXPECT_EQ(wave->events[0].functionName, "OnWave");
    EXPECT_FLOAT_EQ(wave->events[0].time, 0.5f);

    auto cloth = pack->LoadAsset<Material>("Cloth");
    ASSERT_TRUE(cloth);
    EXPECT_EQ(cloth->shaderName(), "Tavemo/Cloth");
    EXPECT_EQ(cloth->color(), glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(cloth->mainTexture(), skin);  // the same texture object as the pack's "Skin"

    auto hello = pack->LoadAsset<AudioClip>("Hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->format, "wav");
    EXPECT_EQ(hello->bytes.size(), 8u);

    // Typed loads of the wrong type and unknown names give null; a second load gives the same object.
    EXPECT_EQ(pack->LoadAsset<Texture2D>("Notes"), nullptr);
    EXPECT_EQ(pack->LoadAsset("Nope"), nullptr);
    EXPECT_EQ(pack->LoadAsset<TextAsset>("Notes"), notes);
}

TEST_F(PackTest, UnloadWithAndWithoutAssets) {
    const std::string path = Write(FullPack(), "full.pack");
    auto a = AssetPack::OpenFile(path);
    auto tex = a->LoadAsset<Texture2D>("Skin");
    auto figure = a->LoadAsset<ModelAsset>("Figure");
    // Passing false closes the pack but leaves the assets already handed out alive, so their
    // holders can go on using them.
    a->Unload(false);
    EXPECT_FALSE(a->loaded());
    EXPECT_TRUE(tex->alive());
    EXPECT_EQ(tex->width(), 8);
    EXPECT_EQ(a->LoadAsset("Skin"), nullptr);  // a closed pack loads nothing

    auto b = AssetPack::OpenFile(path);
    auto tex2 = b->LoadAsset<Texture2D>("Skin");
    auto figure2 = b->LoadAsset<ModelAsset>("Figure");
    // Opening the same path again builds new objects and does not share those of the first pack.
    // That is why unloading the second pack with its assets cannot reach the figure loaded from
    // the first.
    EXPECT_NE(tex2, tex);
    b->Unload(true);
    EXPECT_FALSE(tex2->alive());
    // A handle kept past Unload(true) can still be asked, but the texture it refers to is dead and
    // reports no size.
    EXPECT_EQ(tex2->width(), 0);
    EXPECT_FALSE(figure2->alive());
    EXPECT_FALSE(figure2->model.meshes[0]->alive());  // the template's own data is dead too
    EXPECT_TRUE(figure->model.meshes[0]->alive());    // the earlier load is untouched
}

TEST_F(PackTest, UnloadAllReachesEveryOpenPackAndUnloadAssetFreesOne) {
    const std::string path = Write(FullPack(), "full.pack");
    auto a = AssetPack::OpenFile(path);
    auto b = AssetPack::OpenFile(path);
    ASSERT_EQ(AssetPack::OpenPacks().size(), 2u);
    auto notes = a->LoadAsset<TextAsset>("Notes");
    auto skin = b->LoadAsset<Texture2D>("Skin");
    UnloadAsset(skin);
    EXPECT_FALSE(skin->alive());
    // The pack normally returns the same object for a repeated load, so it has to notice that the
    // remembered one is dead and must not hand it out again.
    auto again = b->LoadAsset<Texture2D>("Skin");  // loads afresh
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->alive());
    AssetPack::UnloadAll(false);
    EXPECT_FALSE(a->loaded());
    EXPECT_FALSE(b->loaded());
    EXPECT_TRUE(notes->alive());
    EXPECT_TRUE(AssetPack::OpenPacks().empty());
}

TEST_F(PackTest, BrokenPacksFailCleanlyWithALogLine) {
    const auto good = FullPack().WriteBytes();
    // The truncated cases below step back from the end of these bytes, which would be invalid on
    // an empty vector.
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    PackWriter small;
    small.Add("Notes", AssetKind::TextAsset, "notes.txt", std::string("x"));
    // Replaces only the index text and keeps notes.txt in the archive, so these cases differ from
    // a working pack in the index alone.
    auto withIndex = [&](const std::string& index) { return small.WriteBytes(nullptr, &index); };
    PackWriter noIndex;  // a zip without index.json
    // The end of a zip holds the record that locates its directory, so even one missing byte must
    // be refused. File paths that lead out of the pack are refused on opening, before a load is
    // tried. The deep index is balanced and thus well-formed JSON: 5000 nested arrays test the
    // parser's depth and the shape of the entries, not the syntax.
    std::vector<Case> cases = {
        {"random bytes", std::vector<uint8_t>(4096, 0x37)},
        {"empty file", {}},
        {"truncated pack", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"truncated by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"index names a missing file", withIndex(R"([{"name":"Notes","type":"TextAsset","file":"gone.txt"}])")},
        {"index is not JSON", withIndex("[{\"name\":")},
        {"index is an object", withIndex(R"({"name":"Notes"})")},
        {"index is empty", withIndex("[]")},
        {"unknown type", withIndex(R"([{"name":"Notes","type":"Sprite","file":"notes.txt"}])")},
        {"name twice",
         withIndex(R"([{"name":"N","type":"TextAsset","file":"notes.txt"},{"name":"N","type":"Json","file":"notes.txt"}])")},
        {"file leaves the pack", withIndex(R"([{"name":"N","type":"TextAsset","file":"../notes.txt"}])")},
        {"absolute file", withIndex(R"([{"name":"N","type":"TextAsset","file":"/etc/passwd"}])")},
        {"name not a string", withIndex(R"([{"name":5,"type":"TextAsset","file":"notes.txt"}])")},
        {"deep index", withIndex(std::string(5000, '[') + std::string(5000, ']'))},
    };
    // Each case from memory and from a file (the archive reader opens the two differently).
    for (const auto& c : cases) {
        const std::string file = (dir_ / "broken.pack").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before OpenFile reads the file. Truncating matters because the cases share one file
        // name: the empty case follows one of 4096 bytes.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        for (bool fromFile : {false, true}) {
            // A fresh capture for each open, so the count of 1 below belongs to that open alone.
            // Two layers both logging the same failure would give 2.
            LogCapture log;
            std::string why;
            auto pack = fromFile ? AssetPack::OpenFile(file, &why) : AssetPack::OpenBytes(c.bytes, &why);
            EXPECT_EQ(pack, nullptr) << c.what << (fromFile ? " (file)" : "");
            EXPECT_FALSE(why.empty()) << c.what << (fromFile ? " (file)" : "");
            EXPECT_EQ(log.Count(LogLevel::Error, "AssetPack"), 1) << c.what << (fromFile ? " (file)" : "");
        }
    }
    // A failed open must not leave a half-built pack in the list.
    EXPECT_TRUE(AssetPack::OpenPacks().empty());
}

TEST_F(PackTest, BadAssetFilesFailOnLoadAndTheRestStillLoads) {
    PackWriter w;
    w.Add("Good", AssetKind::TextAsset, "good.txt", std::string("fine"));
    w.Add("BadImage", AssetKind::Texture2D, "bad.png", std::string("not an image"));
    w.Add("BadJson", AssetKind::Json, "bad.json", std::string("{\"a\":"));
    w.Add("BadModel", AssetKind::GameObject, "bad.glb", std::string("glTF but not really"));
    // This is a valid model file; it fails only because it is asked for as a clip and contains
    // none.
    w.Add("NoClip", AssetKind::AnimationClip, "noclip.glb",
          ExportGlb(BuildSkinnedFigure({.name = "F", .triangles = 4, .bones = 1, .withClip = false})));
    // The JSON itself is sound, but it names a texture the pack does not have, and that has to
    // fail the whole material.
    w.Add("BadMaterial", AssetKind::Material, "bad.mat", std::string(R"({"textures":{"_MainTex":"Missing"}})"));
    auto pack = AssetPack::OpenFile(Write(w, "bad.pack"));
    // The pack must open in spite of five bad entries, since their content is not looked at until
    // they are loaded.
    ASSERT_TRUE(pack);
    for (const char* name : {"BadImage", "BadJson", "BadModel", "NoClip", "BadMaterial"}) {
        LogCapture log;
        std::string why;
        EXPECT_EQ(pack->LoadAsset(name, &why), nullptr) << name;
        EXPECT_FALSE(why.empty()) << name;
        EXPECT_EQ(log.Count(LogLevel::Error, name), 1) << name;
    }
    auto good = pack->LoadAsset<TextAsset>("Good");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->text, "fine");
}

// Flipping any single byte of a pack gives either a clean failure or a pack whose loads work or fail
// cleanly; the checksums catch damage to the stored files.
TEST_F(PackTest, EverySingleByteFlipIsHandled) {
    // Kept small because the loop reopens the whole pack once per byte, so the work grows roughly
    // with the square of its size.
    PackWriter w;
    w.Add("Notes", AssetKind::TextAsset, "notes.txt", std::string(200, 'n'));
    w.Add("Config", AssetKind::Json, "c.json", std::string(R"({"k":[1,2,3]})"));
    const auto good = w.WriteBytes();
    int openFailures = 0, loadFailures = 0;
    Log::SetConsoleLevel(LogLevel::Error);
    LogCapture quiet;
    for (size_t i = 0; i < good.size(); ++i) {
        auto bytes = good;
        // XOR with a non-zero value always changes the byte, here in four of its bits: an 'n'
        // (0x6E) stored as it is would become '4' (0x34).
        bytes[i] ^= 0x5A;
        auto pack = AssetPack::OpenBytes(bytes);
        if (!pack) {
            ++openFailures;
            continue;
        }
        for (const auto& name : pack->GetAllAssetNames())
            if (!pack->LoadAsset(name)) ++loadFailures;
        auto notes = pack->LoadAsset<TextAsset>("Notes");
        // Null is an accepted outcome, as the flip may have hit this entry. What must not happen
        // is a load that succeeds with altered text.
        if (notes) {
            EXPECT_EQ(notes->text, std::string(200, 'n')) << "byte " << i << " changed the text unnoticed";
        }
        pack->Unload(true);
    }
    // Both kinds of failure have to occur, which shows that the flips reached the archive's
    // structure as well as the assets. These checks also fail if no bytes were written and the
    // loop never ran.
    EXPECT_GT(openFailures, 0);
    EXPECT_GT(loadFailures, 0);
    // The console level is process-wide and would otherwise stay at Error for the tests that
    // follow.
    Log::SetConsoleLevel(LogLevel::Warning);
}
