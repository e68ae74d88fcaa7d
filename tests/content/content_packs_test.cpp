// The server-side sample content and the built-in scenarios against the content contract: part packs and
// their materials, eye data assets, suits, default bundles, scenario packs, API replies and profiles.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "content/ContentData.h"
#include "frame/Help.h"
#include "platform/assets/ImageCodec.h"

namespace content_test {
namespace {

// Compared as a whole with Help::DEFAULT_AB_NAMES, so the order and the repeated "eyes_a000"
// matter: 19 entries, 18 distinct names.
const std::vector<std::string> kDefaultBundles = {
    "eyes_a000",    "g_eyebrow_a007", "g_eyelash00",    "none",     "g_eyep_a",    "g_head_a",    "g_hair_a082",
    "g_glasses_a000", "g_mouth_a000", "g_a114",         "b_beard_a000", "eyes_a000", "b_eyebrow_a011", "b_eyep_a",
    "b_head_a",     "b_hair_a022",    "b_glasses_a000", "b_mouth_a000", "b_a329"};

// The part names are those cut from the feature list file names, and the keys are the label names
// in those lists. A new part has to use the same spelling in all three places.
const std::map<std::string, std::vector<std::string>> kPartsBySex = {
    {"female", {"top", "bottom", "shoe", "head", "haircut", "eyebrow", "eyeball", "glass", "mouth", "eyeshape", "eyemakeup", "eyelash"}},
    {"male", {"top", "bottom", "shoe", "head", "haircut", "eyebrow", "eyeball", "glass", "mouth", "beard", "eyeshape"}}};

// Each part here needs a row in kRules, or the material test stops at its first pack.
const std::set<std::string> kMeshParts = {"top", "bottom", "shoe", "head", "haircut", "eyebrow", "glass"};
// Parts in neither this set nor kMeshParts, which are eyeshape and eyemakeup, are expected to hold
// a Json main asset.
const std::set<std::string> kTextureParts = {"eyeball", "mouth", "beard", "eyelash"};

// The android URL of an item's "download_url_all" ("ios,android").
std::string AndroidUrl(const json& entry) {
    // A missing field reads as an empty string and so gives an empty URL. FeatureItems and the
    // suit test use that to tell label entries from downloadable ones.
    const std::string all = entry.value("download_url_all", "");
    const auto comma = all.find(',');
    return comma == std::string::npos ? "" : all.substr(comma + 1);
}
// The content file a URL of the local server names.
fs::path FileOf(const std::string& url) {
    // The search for the path must begin behind "://", or it would stop at the scheme's own
    // slashes. With "http" the mark is at index 4, the search starts at 7, and the first slash
    // found is the one that ends the host.
    const auto scheme = url.find("://");
    const auto path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    std::string rel = path == std::string::npos ? "" : url.substr(path + 1);
    // Drops the query. Without a '?' find gives npos and the whole path is kept.
    rel = rel.substr(0, rel.find('?'));
    return ContentDir() / rel;
}

// One downloadable entry. The sex is not in the entry itself; it is carried over from the last
// label above it in the same list, and is empty when no label came first.
struct ListedItem {
    std::string sex, part;
    json entry;
};
// Every downloadable entry of the feature lists, with the sex of the label it follows.
std::vector<ListedItem> FeatureItems() {
    // The directory is read in no particular order, so callers must select by sex and part and not
    // rely on positions between files.
    std::vector<ListedItem> out;
    for (const auto& f : fs::directory_iterator(ContentDir() / "api" / "v1" / "get_body_list_info")) {
        const std::string file = f.path().filename().string();
        // The mixed lists are files; the folders beside them hold the one-sex lists.
        if (!f.is_regular_file() || file.rfind("type_", 0) != 0 || file == "type_skincolor.json") continue;
        // Takes off "type_" (5 characters) and ".json" (5 more): "type_top.json" has 13
        // characters, so 3 are kept from index 5, giving "top".
        const std::string part = file.substr(5, file.size() - 10);
        std::string sex;
        const json list = ReadJson(f.path());
        for (const auto& e : list["info"]) {
            // An entry without an android URL is a label: its res_name sets the sex for the
            // entries that follow, until the next label. The order inside a list therefore carries
            // meaning.
            if (AndroidUrl(e).empty()) {
                sex = e.value("res_name", "");
                continue;
            }
            out.push_back({sex, part, e});
        }
    }
    return out;
}

// The friend profile names downloaded packs (served by the content server) beside the built-in ones, so a
// device holding only the defaults has to fetch them.
TEST(ContentPacks, TheFriendProfileNamesServedPacksThatAreNotDefaults) {
    // Loaded through the app's own helper, so the test also covers that the helper can read the
    // file.
    const auto profile = Help::JsonToDictionaryWithPath((ContentDir() / "profiles" / "friend.json").string());
    ASSERT_TRUE(profile.contains("malehead"));
    int downloaded = 0;
    for (const auto& [key, value] : profile) {
        // A value starting with "http" describes a download; any other value must be the bare name
        // of a built-in bundle.
        if (value.rfind("http", 0) != 0) {
            EXPECT_TRUE(Help::IsDefaultBundleName(value)) << key << " ships with the app";
            continue;
        }
        ++downloaded;
        const std::string url = Help::GetCurrentPlanfromAssetsBundleUrl(value);
        const std::string prefix = "http://127.0.0.1:8080/";
        // This has to stop the test, because the next line cuts the prefix off by its length and
        // would otherwise look up a meaningless path.
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        EXPECT_TRUE(fs::is_regular_file(ContentDir() / url.substr(prefix.size()))) << "served: " << url;
        // The name inside the downloaded value must not be a default's, or the profile would no
        // longer exercise fetching.
        EXPECT_FALSE(Help::IsDefaultBundleName(Help::GetCurrentAssetBunldeName(value))) << key;
    }
    EXPECT_GE(downloaded, 3) << "haircut, glass and the suit";
    EXPECT_EQ(profile.get("malesuit").rfind("http", 0), 0u);
}

TEST(ContentPacks, EveryPartTypeOfEachSexHasThreeItemsOrMore) {
    const auto items = FeatureItems();
    for (const auto& [sex, parts] : kPartsBySex)
        for (const auto& part : parts) {
            // Counts list entries, not distinct names, so an item listed twice counts twice.
            const auto n = std::count_if(items.begin(), items.end(), [&](const ListedItem& i) { return i.sex == sex && i.part == part; });
            EXPECT_GE(n, 3) << sex << " " << part;
        }
    // The reverse check: these parts belong to one sex only, and a wrongly placed label in a mixed
    // list would show up here as a nonzero count.
    for (const auto& [sex, part] : std::vector<std::pair<std::string, std::string>>{{"female", "beard"}, {"male", "eyelash"}, {"male", "eyemakeup"}})
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [&](const ListedItem& i) { return i.sex == sex && i.part == part; }), 0)
            << sex << " must have no " << part;
}

TEST(ContentPacks, ListedItemsAreServedAndPreFilledUnderTheirSaveNames) {
    const std::set<std::string> defaults(kDefaultBundles.begin(), kDefaultBundles.end());
    for (const ListedItem& it : FeatureItems()) {
        const std::string name = it.entry.value("res_name", "");
        SCOPED_TRACE(it.sex + " " + it.part + " " + name);
        const std::string url = AndroidUrl(it.entry);
        // The listed URL is mapped to the file on disk, so no server has to run for this test.
        const Pack served = Pack::Open(FileOf(url));
        ASSERT_TRUE(served.ok()) << name << ": " << url << " does not serve a pack: " << served.error;
        EXPECT_EQ(served.MainName(), name) << name << ": main asset";
        // A default bundle lies under its bare name, while any other item lies under the name Help
        // derives from its URL and res_name. The pre-filled folder only works as a cache if both
        // sides use the same rule.
        const std::string local = defaults.count(name) ? name : Help::GetItemResSaveNameWith(url, name);
        const Pack saved = Pack::Open(ContentDir() / "bundles" / local);
        ASSERT_TRUE(saved.ok()) << name << ": no bundle " << local;
        EXPECT_EQ(saved.MainName(), name);
        // Mesh parts hold a GameObject and texture parts a Texture2D; what remains, the eye shapes
        // and eye makeup, is a Json data asset.
        const std::string expected = kMeshParts.count(it.part) ? "GameObject" : kTextureParts.count(it.part) ? "Texture2D" : "Json";
        EXPECT_EQ(saved.MainType(), expected) << name;
        platform::DecodedImage icon;
        EXPECT_TRUE(platform::DecodeImage(ReadAll(FileOf(it.entry.value("icon_url", ""))), icon)) << name << ": icon";
        if (expected == "Texture2D") {
            platform::DecodedImage img;
            // Decodes the texture from the saved bundle, so the pre-filled copy is checked for its
            // content as well as for its name and type.
            EXPECT_TRUE(platform::DecodeImage(saved.Bytes(name), img)) << name << ": texture";
        }
    }
}

// What the avatar model requires of the materials of each mesh part.
struct MaterialRule {
    // The key that a MeshPack's part is looked up by. The first matching row is used, so a part
    // should have one row.
    const char* part;
    std::vector<std::string> shaders;  // allowed shaders
    std::vector<std::string> props;    // properties every material on one of `needs` shader has
    const char* needs;                 // a shader at least one material must have
    float outline;                     // "_Outline" on every Tavemo/ material
};
// The outline differs by part: 0.66 for most, 0 for eyebrows and 0.2 for glasses. A null shader in
// the fourth column means that no single shader is required.
const std::vector<MaterialRule> kRules = {
    {"top", {"Tavemo/Cloth"}, {"_MainTex", "_SketchColor", "_HColor", "_Color"}, "Tavemo/Cloth", 0.66f},
    {"bottom", {"Tavemo/Cloth"}, {"_MainTex", "_SketchColor", "_HColor", "_Color"}, "Tavemo/Cloth", 0.66f},
    {"shoe", {"Tavemo/Cloth"}, {"_MainTex", "_SketchColor", "_HColor", "_Color"}, "Tavemo/Cloth", 0.66f},
    {"haircut", {"Tavemo/Hair"}, {"_Color", "_MainTex"}, "Tavemo/Hair", 0.66f},
    {"eyebrow", {"Tavemo/Hair"}, {"_Color"}, "Tavemo/Hair", 0.0f},
    {"glass", {"Tavemo/Glass", "Tavimo/Glass", "Tavemo/Hair", "Unlit/Transparent"}, {"_Color"}, nullptr, 0.2f},
    {"head", {"Tavemo/Head", "Unlit/Color"}, {"_Mouth", "_MouthColor", "_Beard", "_BeardColor", "_SkinShadow", "_Color", "_OutlineColor"}, "Tavemo/Head", 0.66f},
};

// A mesh part pack on disk: the listed items, and the garments of the unpacked suit folders.
struct MeshPack {
    // The sex is empty for garments from suit folders, and the test below counts those packs by
    // that.
    std::string sex, part, name;
    fs::path file;
};
// Joins two sources, because the garments of suits are not entries of the feature lists and would
// otherwise go unchecked.
std::vector<MeshPack> MeshPacks() {
    std::vector<MeshPack> out;
    for (const ListedItem& it : FeatureItems())
        if (kMeshParts.count(it.part)) out.push_back({it.sex, it.part, it.entry.value("res_name", ""), FileOf(AndroidUrl(it.entry))});
    for (const auto& folder : fs::directory_iterator(ContentDir() / "bundles")) {
        // Loose files in this folder are single bundles; only a subfolder is an unpacked suit.
        if (!folder.is_directory()) continue;
        for (const auto& f : fs::directory_iterator(folder.path())) {
            const std::string name = f.path().filename().string();
            // Maps the plural in a garment's file name to the singular part name used in kRules,
            // so "bottoms" becomes "bottom". A file with none of the three words, such as the body
            // image, gives null and is skipped.
            const char* part = name.find("bottoms") != std::string::npos ? "bottom"
                               : name.find("shoes") != std::string::npos  ? "shoe"
                               : name.find("tops") != std::string::npos   ? "top"
                                                                          : nullptr;
            if (part) out.push_back({"", part, name, f.path()});
        }
    }
    return out;
}

TEST(ContentPacks, MeshPartsCarryTheShadersAndPropertiesOfTheirUpdaters) {
    // The load result is dropped inside the lambda; a model that failed to load has no skin and is
    // caught by the check that follows.
    const platform::Model ref = [] {
        platform::Model m;
        LoadGlb(ReadAll(ResourcesDir() / "Characters" / "FemaleCharacter.glb"), m, nullptr);
        return m;
    }();
    ASSERT_FALSE(ref.skins.empty());
    // The order is kept as well as the names, since a skinned vertex refers to its bones by
    // position in this list.
    std::vector<std::string> bones;
    for (int j : ref.skins[0].joints) bones.push_back(ref.nodes[j].name);
    const std::vector<glm::mat4> bind = SharedBindPoses(ref);
    ASSERT_EQ(bind.size(), bones.size());
    const auto packs = MeshPacks();
    // Twelve is four suits of three garments each. Without this count, missing suit folders would
    // simply leave fewer packs to check and the test would still pass.
    ASSERT_GE(std::count_if(packs.begin(), packs.end(), [](const MeshPack& p) { return p.sex.empty(); }), 12)
        << "the suits' garments are missing";
    // Filled once per pack with 0 or 1, so it counts packs of glasses and not their materials.
    std::map<std::string, int> keepColour;  // glasses per sex with a material that keeps its own colour
    for (const MeshPack& it : packs) {
        auto rule = std::find_if(kRules.begin(), kRules.end(), [&](const MaterialRule& r) { return it.part == r.part; });
        ASSERT_NE(rule, kRules.end()) << it.part;
        const std::string& name = it.name;
        const Pack pack = Pack::Open(it.file);
        platform::Model m;
        std::string why;
        ASSERT_TRUE(pack.Model(name, m, &why)) << name << ": " << why;
        // One skinned renderer on the shared skeleton.
        int meshes = 0;
        // Starts out true for a rule that requires no shader, so the check after the loop passes
        // for it.
        bool needed = rule->needs == nullptr;
        bool glassTinted = false, keeps = false;
        // Nodes without a mesh are bones or empties. The loop goes on over all nodes so that a
        // second renderer is counted and fails the check for exactly one.
        for (const auto& n : m.nodes) {
            if (n.mesh < 0) continue;
            ++meshes;
            ASSERT_GE(n.skin, 0) << name << ": mesh not skinned";
            std::vector<std::string> b;
            for (int j : m.skins[n.skin].joints) b.push_back(m.nodes[j].name);
            EXPECT_EQ(b, bones) << name << ": bone list differs from the shared skeleton";
            // The avatar keeps its own bones and bind poses; a part bound otherwise would be drawn out of place.
            EXPECT_TRUE(SameMatrices(m.meshes[n.mesh]->bindposes, bind)) << name << ": bind poses differ from the shared skeleton";
            for (int mi : n.materials) {
                const auto& mat = *m.materials[mi];
                const std::string& sh = mat.shaderName();
                EXPECT_TRUE(std::find(rule->shaders.begin(), rule->shaders.end(), sh) != rule->shaders.end())
                    << name << ": material " << mat.name << " on shader " << sh;
                // The property list binds only materials on the required shader. A head's
                // "Unlit/Color" mouth material, for example, needs none of the head shader's
                // properties.
                if (rule->needs && sh == rule->needs) {
                    needed = true;
                    for (const auto& p : rule->props) EXPECT_TRUE(mat.HasProperty(p)) << name << ": " << mat.name << " lacks " << p;
                }
                // The outline is checked by shader prefix, so "Unlit/" materials and those on
                // "Tavimo/Glass" are left out of it.
                if (sh.rfind("Tavemo/", 0) == 0) {
                    EXPECT_NEAR(mat.GetFloat("_Outline"), rule->outline, 1e-5) << name << ": outline of " << mat.name;
                }
                if (it.part == "head") {
                    std::string lower = mat.name;
                    // Lowercased so that the name checks ignore case: "Head_01" passes for "head".
                    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                    if (sh == "Tavemo/Head") { EXPECT_NE(lower.find("head"), std::string::npos) << name << ": head material name"; }
                    if (sh == "Unlit/Color") { EXPECT_NE(lower.find("mouth"), std::string::npos) << name << ": mouth material name"; }
                }
                if (it.part == "glass") {
                    // Both spellings of the shader name occur in the allowed list, and either one
                    // makes the glasses tintable.
                    const bool glassShader = sh == "Tavemo/Glass" || sh == "Tavimo/Glass";
                    glassTinted |= glassShader;
                    // The glass shader takes the chosen colour whatever the name, so "Glasses" alone keeps a colour.
                    if (mat.name.find("Glasses") != std::string::npos) {
                        EXPECT_FALSE(glassShader) << name << ": " << mat.name << " would be tinted on " << sh;
                        // Set for a material with "Glasses" in its name, whichever shader it uses;
                        // the check above reports the wrong ones.
                        keeps = true;
                    }
                }
            }
        }
        // The count covers the whole model: zero means a pack without anything to draw, two or
        // more that the part was split over several renderers.
        EXPECT_EQ(meshes, 1) << name;
        EXPECT_TRUE(needed) << name << ": no material on " << (rule->needs ? rule->needs : "");
        if (it.part == "glass") { EXPECT_TRUE(glassTinted) << name << ": glasses need a glass material to take the colour"; }
        keepColour[it.sex] += keeps;
    }
    // A sex without any glasses reads as 0 here, because the map creates the missing entry, and so
    // fails with the message instead of throwing.
    for (const char* sex : {"female", "male"})
        EXPECT_GT(keepColour[sex], 0) << sex << ": no glasses with a \"Glasses\" material that keeps its colour";
}

// Runs in two steps: first it finds the smallest number of eye clips that any scenario offers,
// then it holds each eye shape's index and each makeup's texture count against that number.
TEST(ContentPacks, EyeShapesAndMakeupAreDataAssetsWithIndicesInRange) {
    // The eye clips every scenario carries per eye shape.
    size_t eyeClips = SIZE_MAX;
    // Starts at the largest value so that the first scenario always lowers it. The minimum is what
    // counts, since any eye shape may be played in any scenario.
    for (const auto& f : fs::recursive_directory_iterator(ContentDir() / "gif")) {
        if (!f.is_regular_file()) continue;
        const Pack p = Pack::Open(f.path());
        platform::Model m;
        ASSERT_TRUE(p.Model(p.MainName(), m, nullptr)) << f.path();
        const Components comps(m);
        const auto* gif = comps.First("GifScenario");
        ASSERT_NE(gif, nullptr) << f.path();
        // Only the first animation slot is measured, the same slot whose clips the scenario test
        // loads.
        eyeClips = std::min(eyeClips, Components::Fields(gif->comp)["animations"][0]["eyeAnimations"].size());
    }
    // The built-in idles play on every avatar too.
    for (const char* idle : {"FemaleDefaultAnimation", "MaleDefaultAnimation"}) {
        platform::Model m;
        ASSERT_TRUE(LoadGlb(ReadAll(ResourcesDir() / "MyHomeAnimation" / (std::string(idle) + ".glb")), m, nullptr)) << idle;
        const Components comps(m);
        const auto* scenario = comps.First("Scenario");
        ASSERT_NE(scenario, nullptr) << idle;
        eyeClips = std::min(eyeClips, Components::Fields(scenario->comp)["animations"][0]["eyeAnimations"].size());
    }
    ASSERT_NE(eyeClips, SIZE_MAX);
    // Indices already taken, kept per sex: a female and a male eye shape may share an index, two
    // of the same sex may not.
    std::map<std::string, std::set<int>> indices;
    for (const ListedItem& it : FeatureItems()) {
        if (it.part != "eyeshape" && it.part != "eyemakeup") continue;
        const std::string name = it.entry.value("res_name", "");
        const Pack pack = Pack::Open(FileOf(AndroidUrl(it.entry)));
        const auto bytes = pack.Bytes(name);
        const json asset = json::parse(bytes.begin(), bytes.end(), nullptr, false);
        const json f = asset.value("fields", json::object());
        if (it.part == "eyeshape") {
            ASSERT_EQ(asset.value("type", ""), "EyeShapeAsset") << name;
            // A missing index reads as -1 and fails both checks, as the cast turns it into a huge
            // number. With three eye clips the valid indices are 0, 1 and 2.
            const int index = f.value("index", -1);
            EXPECT_GE(index, 0) << name;
            EXPECT_LT(static_cast<size_t>(index), eyeClips) << name << ": index outside the scenarios' eye clips";
            EXPECT_TRUE(indices[it.sex].insert(index).second) << name << ": two eye shapes share index " << index;
            // The shape's data asset names its eye model, and that model is loaded from the same
            // pack, so the pack has to hold both.
            const std::string model = f["model"].value("asset", "");
            platform::Model m;
            std::string why;
            ASSERT_TRUE(pack.Model(model, m, &why)) << name << ": model '" << model << "': " << why;
            const Components comps(m);
            // The root's player; the template builder makes the model's first clip its current clip.
            ASSERT_EQ(comps.On(m.roots[0], "Animation").size(), 1u) << name << ": model root needs an animation player";
            ASSERT_FALSE(m.animations.empty()) << name << ": no clip for the eye model's player";
            // Each curve finds its target by path inside the eye model. A path without a node
            // would leave that part of the blink without anything to move.
            for (const auto& c : m.animations[0]->transformCurves) EXPECT_GE(m.FindNode(c.path), 0) << name << ": " << c.path;
            std::set<std::string> shaders;
            for (const auto& mat : m.materials) shaders.insert(mat->shaderName());
            EXPECT_TRUE(shaders.count("Tavemo/Eye")) << name;
            EXPECT_TRUE(shaders.count("Unlit/Transparent")) << name;
            for (const auto& mat : m.materials)
                if (mat->shaderName() == "Tavemo/Eye") { EXPECT_TRUE(mat->HasProperty("_EyeMakeup")) << name; }
        } else {
            ASSERT_EQ(asset.value("type", ""), "EyeMakeupAsset") << name;
            const json tex = f["textures"];
            // The count must reach the number of eye clips so that every valid eye shape index
            // also has a texture. More textures than that are accepted.
            ASSERT_GE(tex.size(), eyeClips) << name << ": one texture per eye shape";
            for (const auto& t : tex) {
                platform::DecodedImage img;
                EXPECT_TRUE(platform::DecodeImage(pack.Bytes(t.value("asset", "")), img)) << name << ": " << t.dump();
            }
        }
    }
    // Exact counts, so adding an eye shape to the lists means changing these numbers and giving
    // every scenario a further eye clip.
    EXPECT_EQ(indices["female"].size(), 3u);
    EXPECT_EQ(indices["male"].size(), 3u);
}

TEST(ContentPacks, SuitsAreFlatZipsOfGarmentPacksAndABodyImage) {
    const json list = ReadJson(ContentDir() / "api" / "v1" / "get_suit_list_info" / "type_suit_new.json")["info"];
    // Both containers are filled while the list is read from top to bottom, which is what lets the
    // loop notice a suit that comes before its category.
    std::map<std::string, int> perSex;
    std::set<std::string> categories;
    for (const auto& e : list) {
        // As in the feature lists, an entry without an android URL is a heading; here its
        // parent_name opens the category that later suits refer to.
        if (AndroidUrl(e).empty()) {
            categories.insert(e.value("parent_name", ""));
            continue;
        }
        const std::string name = e.value("res_name", "");
        SCOPED_TRACE(name);
        EXPECT_TRUE(categories.count(e.value("parent_name", ""))) << name << ": category listed after its suits";
        // The sex comes from the name alone: a "g_" prefix is female and anything else counts as
        // male.
        ++perSex[name.rfind("g_", 0) == 0 ? "female" : "male"];
        std::string error;
        auto zip = platform::ZipArchive::OpenFile(FileOf(AndroidUrl(e)), &error);
        ASSERT_TRUE(zip) << name << ": " << error;
        // Maps each of the four words to the first entry whose name holds it. The break gives an
        // entry to one word only, so four keys mean four different entries.
        std::map<std::string, std::string> keys;
        for (const auto& z : zip->Entries()) {
            EXPECT_EQ(z.name.find('/'), std::string::npos) << name << ": not flat: " << z.name;
            for (const char* k : {"bottoms", "shoes", "tops", "body_all"})
                if (z.name.find(k) != std::string::npos && !keys.count(k)) {
                    keys[k] = z.name;
                    break;
                }
        }
        ASSERT_EQ(keys.size(), 4u) << name;
        for (const char* k : {"bottoms", "shoes", "tops"}) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(zip->Read(keys[k], bytes)) << name << ": " << keys[k];
            // A garment is a zip inside the suit's zip. It is opened from memory, so nothing is
            // unpacked to disk.
            auto inner = platform::ZipArchive::OpenMemory(bytes);
            ASSERT_TRUE(inner) << name << ": " << keys[k] << " is not a pack";
            std::string text;
            ASSERT_TRUE(inner->ReadText("index.json", text));
            // The first index entry must carry the garment's file name, so that code holding only
            // the file name can ask the pack for its main asset.
            EXPECT_EQ(json::parse(text)[0].value("name", ""), keys[k]) << name << ": a garment's asset is named as its file";
        }
        std::vector<uint8_t> png;
        platform::DecodedImage img;
        // The && keeps the decoder from running on bytes that were never read.
        EXPECT_TRUE(zip->Read(keys["body_all"], png) && platform::DecodeImage(png, img)) << name << ": body_all image";
    }
    EXPECT_EQ(perSex["female"], 2);
    EXPECT_EQ(perSex["male"], 2);
    // A female suit with high heels names its shoes with the high-heel ending.
    bool heels = false;
    for (const auto& f : fs::directory_iterator(ContentDir() / "suits" / "female")) {
        auto zip = platform::ZipArchive::OpenFile(f.path());
        // The ending is 9 characters long, so a longer name is needed for anything to stand before
        // it. One match in any of the zips is enough, as the result is or-ed together.
        for (const auto& z : zip->Entries()) heels |= z.name.size() > 9 && z.name.ends_with("_highheel") && z.name.find("shoes") != std::string::npos;
    }
    EXPECT_TRUE(heels);
}

TEST(ContentPacks, EveryDefaultBundleIsPresentUnderItsBareName) {
    // Guards the copy at the top of this file: when the app's list changes, this fails first and
    // the tests that use the copy should follow.
    ASSERT_EQ(Help::DEFAULT_AB_NAMES, kDefaultBundles);
    std::set<std::string> distinct(kDefaultBundles.begin(), kDefaultBundles.end());
    // 19 names with "eyes_a000" in both the female and the male part of the list leave 18.
    ASSERT_EQ(distinct.size(), 18u);
    for (const std::string& name : kDefaultBundles) {
        const fs::path p = ContentDir() / "bundles" / name;
        // The two default suits are unpacked folders, so opening them as packs would fail; they
        // are checked by the files they hold instead.
        if (name == "g_a114" || name == "b_a329") {
            ASSERT_TRUE(fs::is_directory(p)) << name << ": default suit folder";
            std::set<std::string> keys;
            for (const auto& f : fs::directory_iterator(p))
                for (const char* k : {"tops", "bottoms", "shoes", "body_all"})
                    if (f.path().filename().string().find(k) != std::string::npos) keys.insert(k);
            // The keys form a set, so several files with the same word count once and all four
            // words have to occur.
            EXPECT_EQ(keys.size(), 4u) << name;
            continue;
        }
        const Pack pack = Pack::Open(p);
        ASSERT_TRUE(pack.ok()) << name << ": " << pack.error;
        // Besides being present, the file must hold a main asset of its own name, so a bundle
        // copied under the wrong name is caught.
        EXPECT_EQ(pack.MainName(), name) << name;
    }
    // Default icons ship with the app.
    for (const char* icon : {"female_defaultIcon.png", "male_defaultIcon.png"}) {
        platform::DecodedImage img;
        EXPECT_TRUE(platform::DecodeImage(ReadAll(ResourcesDir() / "Icons" / icon), img)) << icon;
    }
}

// The gif flag picks the loader and the record type: a pack with a GifScenario on its root, or a
// loose GLB with a Scenario.
struct ScenarioCase {
    fs::path file;
    bool gif;
    std::string assetName;
};
std::vector<ScenarioCase> ScenarioCases() {
    // The built-in idles are listed by hand; the GIF scenarios are found on disk, and their file
    // name doubles as the name their template must have.
    std::vector<ScenarioCase> out = {{ResourcesDir() / "MyHomeAnimation" / "FemaleDefaultAnimation.glb", false, "FemaleDefaultAnimation"},
                                     {ResourcesDir() / "MyHomeAnimation" / "MaleDefaultAnimation.glb", false, "MaleDefaultAnimation"}};
    for (const auto& f : fs::recursive_directory_iterator(ContentDir() / "gif"))
        if (f.is_regular_file()) out.push_back({f.path(), true, f.path().filename().string()});
    return out;
}

TEST(ContentScenarios, ScenarioTemplatesCarryTheirRecordsAndClips) {
    const auto cases = ScenarioCases();
    // Two built-in idles and at least four GIF scenarios. A nearly empty folder would otherwise
    // leave little to check.
    ASSERT_GE(cases.size(), 6u);
    bool gallery = false;
    platform::Model avatar;
    // The female avatar stands for both sexes as the source of bone paths, so the male idle's body
    // clip has to use the same paths.
    ASSERT_TRUE(LoadGlb(ReadAll(ResourcesDir() / "Characters" / "FemaleCharacter.glb"), avatar, nullptr));
    for (const ScenarioCase& sc : cases) {
        SCOPED_TRACE(sc.file.string());
        platform::Model m;
        std::string why;
        // Declared outside the branch because loadClip reads further models from it later in the
        // same round; it stays null for a built-in idle.
        std::unique_ptr<Pack> pack;
        if (sc.gif) {
            pack = std::make_unique<Pack>(Pack::Open(sc.file));
            ASSERT_TRUE(pack->ok()) << sc.assetName;
            EXPECT_EQ(pack->MainName(), sc.assetName) << "the template is named as the pack's last path segment";
            ASSERT_TRUE(pack->Model(sc.assetName, m, &why)) << why;
            gallery |= sc.assetName.find("avatar_gallery") != std::string::npos;
        } else {
            ASSERT_TRUE(LoadGlb(ReadAll(sc.file), m, &why)) << why;
        }
        const Components comps(m);
        const auto recs = comps.On(m.roots[0], sc.gif ? "GifScenario" : "Scenario");
        ASSERT_EQ(recs.size(), 1u) << sc.assetName << ": record component on the root";
        const json f = Components::Fields(recs[0]);
        // Checked before slot 0 is taken, since everything below reads from that slot.
        ASSERT_TRUE(f["animations"].is_array() && !f["animations"].empty()) << sc.assetName;
        const json slot = f["animations"][0];
        const auto* parent = comps.Resolve(slot["parent"]);
        EXPECT_NE(parent, nullptr) << sc.assetName << ": animations[0].parent";
        // Clips: the body clip and one eye clip per eye shape, names unique, lengths 1 to 3 s.
        std::set<std::string> names;
        // Resolves a clip reference the way its scenario is stored: inside the pack for a GIF, or
        // as a GLB under the resources folder for an idle. A failed load and a model without clips
        // both give null. The returned pointer shares ownership, so the clip outlives the local
        // model.
        auto loadClip = [&](const std::string& ref) -> std::shared_ptr<platform::AnimationClip> {
            platform::Model cm;
            bool ok = sc.gif ? pack->Model(ref, cm, &why) : LoadGlb(ReadAll(ResourcesDir() / (ref + ".glb")), cm, &why);
            if (!ok || cm.animations.empty()) return nullptr;
            return cm.animations[0];
        };
        // The body clip must stay at index 0, because the loop below checks only that one against
        // the avatar's bones.
        std::vector<std::string> refs = {slot["bodyClip"].value("asset", "")};
        for (const auto& e : slot["eyeAnimations"]) refs.push_back(e.value("asset", ""));
        // Four references are one body clip and three eye clips, matching the three eye shapes of
        // each sex.
        EXPECT_GE(refs.size(), 4u) << sc.assetName << ": one eye clip per eye shape";
        for (size_t i = 0; i < refs.size(); ++i) {
            auto clip = loadClip(refs[i]);
            ASSERT_NE(clip, nullptr) << sc.assetName << ": clip " << refs[i] << " " << why;
            // insert reports false for a name already seen, so a body clip and an eye clip may not
            // share a name either.
            EXPECT_TRUE(names.insert(clip->name).second) << sc.assetName << ": clip name " << clip->name << " repeats";
            EXPECT_GE(clip->length, 1.0f) << refs[i];
            EXPECT_LE(clip->length, 3.0f) << refs[i];
            if (i == 0) {  // the body clip drives the avatar's own bones
                for (const auto& c : clip->transformCurves) {
                    EXPECT_GE(avatar.FindNode(c.path), 0) << refs[i] << ": path " << c.path << " is not a bone of the avatar";
                }
            }
        }
        if (sc.gif) {
            const auto* cam = comps.Resolve(f["recordCamera"]);
            // The reference must lead to a component and not only to a node, as its type is read
            // next.
            ASSERT_TRUE(cam && cam->comp.is_object()) << sc.assetName << ": recordCamera";
            EXPECT_EQ(cam->comp.value("type", ""), "Camera");
            // The recorder has to sit on the same node as the camera; one elsewhere in the
            // scenario does not count.
            EXPECT_EQ(comps.On(cam->node, "CameraRecorder").size(), 1u) << sc.assetName << ": the record camera's recorder";
            EXPECT_NE(comps.Resolve(f["animationPlayer"]), nullptr) << sc.assetName << ": stage player";
        }
    }
    // Collected over all cases: at least one GIF scenario's name must contain this word, but not
    // each of them.
    EXPECT_TRUE(gallery) << "no GIF scenario named with avatar_gallery";
}

TEST(ContentApi, RepliesAndProfilesHoldWhatTheEditorReads) {
    const fs::path api = ContentDir() / "api" / "v1";
    const json version = ReadJson(api / "get_version_check.json");
    EXPECT_TRUE(version.contains("res_version") && version.contains("is_change"));
    // Each sex has its own reply file, and both must offer types with a name and two icons given
    // as strings.
    for (const char* sex : {"sex_0.json", "sex_1.json"}) {
        const json types = ReadJson(api / "get_body_type_list_info" / sex)["body_type"];
        ASSERT_FALSE(types.empty()) << sex;
        for (const auto& t : types)
            for (const char* k : {"type", "normal_icon", "pressed_icon"}) EXPECT_TRUE(t[k].is_string()) << sex << " " << k;
    }
    const json skins = ReadJson(api / "get_body_list_info" / "type_skincolor.json")["info"];
    ASSERT_FALSE(skins.empty());
    // Channels are bytes from 0 to 255, not fractions. The number test comes first so that a
    // string is not compared with a number.
    for (const auto& c : skins)
        for (const char* k : {"r", "g", "b", "a"}) EXPECT_TRUE(c[k].is_number() && c[k] >= 0 && c[k] <= 255) << c.dump();
    // Colour palettes: the default colours of the profiles are offered.
    const json hair = ReadJson(api / "get_body_list_info" / "type_haircut.json")["color"];
    // One palette entry must match all three channels; red from one entry and green from another
    // do not add up to a match.
    EXPECT_TRUE(std::any_of(hair.begin(), hair.end(), [](const json& c) { return c["r"] == 100 && c["g"] == 69 && c["b"] == 48; }));
    for (const auto& e : ReadJson(api / "get_old2new_data.json")) {
        const std::string v = e.value("download_url_all", ""), name = e.value("res_name", "");
        // A garment triple "<suit>_tops#<suit>_bottoms#<suit>_shoes..." stands for its suit.
        const std::size_t triple = name.find("_tops#");
        // The mapped value must end in a comma and the new name. For "x_tops#x_bottoms#x_shoes"
        // the mark is found at index 1, so the value must end in ",x"; a name without the mark is
        // used whole.
        EXPECT_TRUE(v.rfind("http", 0) == 0 && v.ends_with(std::string(",").append(triple == std::string::npos ? name : name.substr(0, triple))))
            << name << ": " << v;
    }
    // Profiles: every value is an item value whose pack is served, or a default's bare name.
    const std::set<std::string> defaults(kDefaultBundles.begin(), kDefaultBundles.end());
    for (const char* sex : {"female", "male"}) {
        const json profile = ReadJson(ContentDir() / "profiles" / (std::string(sex) + ".json"));
        ASSERT_TRUE(profile.is_object() && !profile.empty()) << sex;
        int withUrls = 0;
        for (const auto& [key, value] : profile.items()) {
            // Anchored at the start of the key, so "femalehead" does not pass for "male" although
            // it contains that word.
            EXPECT_EQ(key.rfind(sex, 0), 0u) << sex << ": " << key;

            const std::string v = value.get<std::string>();
            if (v.rfind("http", 0) == 0) {
                ++withUrls;
                // An item value holds the ios URL, the android URL and the name, parted by commas.
                // In "ios,android,name" the commas are at 3 and 11, so 7 characters from index 4
                // give "android" and the rest from 12 gives "name". Equal positions mean only one
                // comma.
                const auto a = v.find(','), b = v.rfind(',');
                ASSERT_TRUE(a != std::string::npos && a != b) << key << ": " << v;
                const std::string url = v.substr(a + 1, b - a - 1), name = v.substr(b + 1);
                // Ties the two halves of the value together: the pack at the URL must have the
                // name given at the end.
                EXPECT_EQ(Pack::Open(FileOf(url)).MainName(), name) << key;
                EXPECT_TRUE(fs::exists(ContentDir() / "bundles" / Help::GetItemResSaveNameWith(url, name))) << key;
            } else {
                EXPECT_TRUE(defaults.count(v)) << key << ": " << v << " is neither an item value nor a default";
            }
        }
        // Keeps at least one downloadable item in each profile; with defaults alone the branch
        // above would never run.
        EXPECT_GT(withUrls, 0) << sex;
    }
}

TEST(ContentGenerator, OutputIsTheSameOnEveryRun) {
    // The generator is looked for in the folder beside the data folder's parent entry, so the test
    // depends on that build layout.
    const fs::path gen = DataDir().parent_path() / "content" / "tavimo_content_gen";
    ASSERT_TRUE(fs::exists(gen)) << gen;
    // The process id keeps runs at the same time apart, and the folder is cleared first in case an
    // earlier process with the same id left one behind.
    const fs::path out = fs::temp_directory_path() / ("tavimo_content_" + std::to_string(::getpid()));
    fs::remove_all(out);
    std::string cmd = "'";  // appended: g++ 12 at -O3 warns falsely about "'" + std::string
    // The single quotes keep a path with spaces as one argument, and the output is discarded so
    // that only the exit status tells of a failure.
    cmd.append(gen.string()).append("' '").append(out.string()).append("' > /dev/null 2>&1");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    size_t files = 0;
    // Walks the fresh output and compares each file byte for byte with its counterpart in the data
    // folder. Anything that varies between runs, such as a time or an unordered listing, would
    // show up here.
    for (const auto& f : fs::recursive_directory_iterator(out / "content")) {
        if (!f.is_regular_file()) continue;
        ++files;
        // Relative to the output root, so the path keeps its "content" folder and can be appended
        // to the data folder as it is.
        const fs::path rel = fs::relative(f.path(), out);
        EXPECT_EQ(ReadAll(f.path()), ReadAll(DataDir() / rel)) << rel << " differs between runs";
    }
    for (const auto& f : fs::recursive_directory_iterator(out / "resources"))
        if (f.is_regular_file()) { EXPECT_EQ(ReadAll(f.path()), ReadAll(DataDir() / fs::relative(f.path(), out))) << f.path(); }
    // Counts only files under "content"; those under "resources" are compared but not counted. It
    // keeps the comparison from passing on an almost empty output.
    EXPECT_GT(files, 100u);
    fs::remove_all(out);
}

}  // namespace
}  // namespace content_test
