// tavimo_content_gen: writes the sample content tree from the catalogue.
//
//   tavimo_content_gen <data dir> [--base-url URL]
//
// <data dir>/content   what the local content server serves: api/ replies, packs/, suits/, gif/, icons/,
//                      bundles/ (a pre-filled feature bundle folder: defaults under their bare names, every
//                      other item under its local save name), profiles/
// <data dir>/resources built-in resources: Characters/ (avatar templates and clips), MyHomeAnimation/, Icons/
//
// The output depends only on the catalogue and the base URL: the same run gives the same bytes.
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "avatar/AssetType.h"
#include "content/ArContent.h"
#include "content/Catalogue.h"
#include "content/MovieContent.h"
#include "content/MyHomeContent.h"
#include "content/Output.h"
#include "content/Parts.h"
#include "frame/Help.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/Shader.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tavimo_content;

namespace {

struct Context {
    fs::path content, resources;
    std::string baseUrl;
    std::set<std::string> defaults;
    int errors = 0;
};

void Fail(Context& c, const std::string& why) {
    std::fprintf(stderr, "tavimo_content_gen: %s\n", why.c_str());
    ++c.errors;
}

std::vector<uint8_t> Glb(Context& c, const platform::Model& m, const std::string& what) {
    std::string why;
    if (!m.Validate(&why)) Fail(c, what + ": invalid model: " + why);
    auto bytes = platform::ExportGlb(m, &why);
    if (bytes.empty()) Fail(c, what + ": " + why);
    return bytes;
}

void Write(Context& c, const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::string why;
    if (!WriteBytes(p, bytes, &why)) Fail(c, why);
}
void WriteJson(Context& c, const fs::path& p, const json& j) {
    std::string why;
    if (!WriteText(p, j.dump(2) + "\n", &why)) Fail(c, why);
}

// Item value of a downloadable item: iOS URL, Android URL, bundle name.
struct Urls {
    std::string ios, android;
    std::string Value(const std::string& name) const { return ios + "," + android + "," + name; }
};
Urls UrlsFor(const Context& c, const std::string& relative) {
    return {c.baseUrl + relative + "?platform=ios", c.baseUrl + relative};
}

// The local file name a download of this item gets in the bundle folder.
std::string LocalName(const Context& c, const Urls& u, const std::string& name) {
    return c.defaults.count(name) ? name : Help::GetItemResSaveNameWith(u.android, name);
}

PackBuilder PackOf(Context& c, const Item& it) {
    PackBuilder p;
    const std::string& part = it.part;
    if (part == "eyeball" || part == "mouth" || part == "beard" || part == "eyelash") {
        p.Add(it.name, "Texture2D", it.name + ".png", PaintTextureItem(it));
    } else if (part == "eyeshape") {
        const json asset = {{"type", "EyeShapeAsset"},
                            {"fields", {{"index", it.style}, {"model", {{"asset", it.name + "_model"}}}}}};
        p.Add(it.name, "Json", it.name + ".json", Bytes(asset.dump()));
        p.Add(it.name + "_model", "GameObject", it.name + "_model.glb",
              Glb(c, BuildEyeModel(it.name + "_model", it.style, it.sex), it.name));
    } else if (part == "eyemakeup") {
        json textures = json::array();
        for (int e = 0; e < EyeShapeCount(); ++e) textures.push_back({{"asset", it.name + "_" + std::to_string(e)}});
        p.Add(it.name, "Json", it.name + ".json", Bytes(json{{"type", "EyeMakeupAsset"}, {"fields", {{"textures", textures}}}}.dump()));
        for (int e = 0; e < EyeShapeCount(); ++e)
            p.Add(it.name + "_" + std::to_string(e), "Texture2D", it.name + "_" + std::to_string(e) + ".png", PaintMakeup(it, e));
    } else {
        p.Add(it.name, "GameObject", it.name + ".glb", Glb(c, BuildPartModel(it), it.name));
    }
    return p;
}

// The garments of a suit, as items of their own part types.
std::vector<Item> SuitGarments(const Item& suit) {
    const bool female = suit.sex == "female";
    const bool heels = female && suit.style == 1;
    return {
        {suit.sex, "top", suit.name + "_tops", suit.colour, glm::vec4(1), suit.style == 1 ? 1 : 2},
        {suit.sex, "bottom", suit.name + "_bottoms", suit.accent, suit.accent, female && suit.style == 0 ? 1 : (female ? 0 : 3)},
        {suit.sex, "shoe", suit.name + (heels ? "_shoes_highheel" : "_shoes"), heels ? glm::vec4(0.15f, 0.15f, 0.2f, 1) : glm::vec4(0.96f, 0.96f, 0.96f, 1),
         glm::vec4(0.3f, 0.3f, 0.35f, 1), heels ? 1 : 0},
    };
}

json ListEntry(const Context& c, const Item& it, const std::string& uid, const Urls& u, const std::string& isColor) {
    const std::string icon = c.baseUrl + "icons/" + it.sex + "/" + it.part + "/" + it.name + ".png";
    return {{"uid", uid},
            {"res_name", it.name},
            {"res_version", "1"},
            {"icon_url", icon},
            {"new_icon", icon},
            {"download_url_all", u.ios + "," + u.android},
            {"last_sup_app_version", "1.0.0"},
            {"is_color", isColor},
            {"extra_info", it.extra},
            {"parent_name", it.category}};
}

json Label(const std::string& title, const std::string& parent, const std::string& icon) {
    return {{"uid", ""}, {"res_name", title}, {"res_version", "1"}, {"icon_url", icon}, {"new_icon", icon},
            {"download_url_all", ""}, {"last_sup_app_version", "1.0.0"}, {"is_color", "0"}, {"extra_info", ""},
            {"parent_name", parent}};
}

json Colours(const std::vector<glm::ivec4>& colours) {
    json a = json::array();
    for (const auto& col : colours) a.push_back({{"r", col.r}, {"g", col.g}, {"b", col.b}, {"a", col.a}});
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavimo_content_gen <data dir> [--base-url URL]\n");
        return 2;
    }
    Context c;
    const fs::path data = argv[1];
    c.baseUrl = "http://127.0.0.1:8080/";
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--base-url") c.baseUrl = argv[++i];
    if (c.baseUrl.empty() || c.baseUrl.back() != '/') c.baseUrl += "/";
    c.content = data / "content";
    c.resources = data / "resources";
    for (const auto& n : Help::DEFAULT_AB_NAMES) c.defaults.insert(n);
    // The generator draws nothing: the shaders are registered by name only, with the properties content sets.
    for (const auto& [shader, props] : ShaderContract()) platform::ShaderRegistry::Register({shader, "", "", props});
    std::error_code ec;
    fs::remove_all(c.content, ec);
    for (const char* sub : {"Characters", "MyHomeAnimation", "Icons", "ARScenario", "Movies"}) fs::remove_all(c.resources / sub, ec);

    std::map<std::string, json> lists;     // "<part>" -> info entries (both sexes, a label before each sex)
    // "<sex field>/<part>" -> the entries of one sex; the API client's common "sex" field is "2" for female
    // and "1" for male, so the server answers a list request with the requesting sex's file.
    std::map<std::string, json> sexLists;
    std::map<std::string, json> values;    // "<sex><part>" -> item value of the item after the default
    json suitList = json::array(), old2new = json::array();
    std::map<std::string, std::vector<Item>> defaultsBySex;
    int uid = 1;

    for (const std::string sex : {"female", "male"}) {
        std::set<std::string> labelled;
        for (const Item& it : Catalogue()) {
            if (it.sex != sex) continue;
            if (c.defaults.count(it.name) && it.part != "suit") defaultsBySex[sex].push_back(it);
            if (it.part == "suit") {
                // A suit: a flat zip of three garment packs and the body image.
                const std::string rel = "suits/" + sex + "/" + it.name + ".zip";
                const Urls u = UrlsFor(c, rel);
                std::vector<ZipItem> files;
                for (const Item& g : SuitGarments(it)) {
                    if (c.defaults.count(it.name)) defaultsBySex[sex].push_back(g);
                    std::string why;
                    fs::path tmp = c.content / ".tmp" / g.name;
                    if (!PackOf(c, g).Write(tmp, &why)) Fail(c, why);
                    std::vector<uint8_t> bytes(fs::file_size(tmp));
                    FILE* f = std::fopen(tmp.string().c_str(), "rb");
                    if (f) {
                        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) Fail(c, "read " + tmp.string());
                        std::fclose(f);
                    }
                    files.push_back({g.name, bytes});
                }
                files.push_back({it.name + "_body_all.png", PaintBodyTexture(glm::vec4(glm::vec3(it.accent) * 0.8f, 1), true)});
                std::string why;
                if (!WriteZip(c.content / rel, files, &why)) Fail(c, why);
                const fs::path folder = c.content / "bundles" / LocalName(c, u, it.name);
                for (const ZipItem& z : files) Write(c, folder / z.name, z.bytes);
                Write(c, c.content / "icons" / sex / "suit" / (it.name + ".png"), PaintIcon(it));
                // The category view needs the categories, so a sex's own suit list keeps them too.
                json& own = sexLists[std::string(sex == "female" ? "2" : "1") + "/suit_new"];
                if (!own.is_array()) own = json::array();
                if (!labelled.count(it.category)) {
                    labelled.insert(it.category);
                    suitList.push_back(Label(it.category, it.category, c.baseUrl + "icons/" + sex + "/suit/" + it.name + ".png"));
                    own.push_back(suitList.back());
                }
                suitList.push_back(ListEntry(c, it, std::to_string(uid++), u, "0"));
                own.push_back(suitList.back());
                if (!c.defaults.count(it.name)) values[sex + "suit"] = u.Value(it.name);
                // An old profile names the suit by its garments: "top#bottom#shoe".
                const std::vector<Item> garments = SuitGarments(it);
                old2new.push_back({{"res_name", garments[0].name + "#" + garments[1].name + "#" + garments[2].name},
                                   {"download_url_all", u.Value(it.name)}});
                continue;
            }
            const std::string rel = "packs/" + sex + "/" + it.part + "/" + it.name;
            const Urls u = UrlsFor(c, rel);
            std::string why;
            const PackBuilder pack = PackOf(c, it);
            if (!pack.Write(c.content / rel, &why)) Fail(c, why);
            if (!pack.Write(c.content / "bundles" / LocalName(c, u, it.name), &why)) Fail(c, why);
            Write(c, c.content / "icons" / sex / it.part / (it.name + ".png"), PaintIcon(it));
            json& list = lists[it.part];
            if (!list.is_array()) list = json::array();
            if (!labelled.count(it.part)) {
                labelled.insert(it.part);
                list.push_back(Label(sex, "", ""));
            }
            const bool colourable = it.part == "eyeball" || it.part == "glass" || it.part == "mouth" || it.part == "beard";
            list.push_back(ListEntry(c, it, std::to_string(uid++), u, colourable ? "1" : "0"));
            json& own = sexLists[std::string(sex == "female" ? "2" : "1") + "/" + it.part];
            if (!own.is_array()) own = json::array();
            own.push_back(list.back());
            if (!c.defaults.count(it.name) && !values.count(sex + it.part)) values[sex + it.part] = u.Value(it.name);
            old2new.push_back({{"res_name", it.name}, {"download_url_all", u.Value(it.name)}});
        }
    }
    fs::remove_all(c.content / ".tmp", ec);

    // Built-in avatar templates.
    struct T {
        const char* name;
        const char* sex;
        TemplateFamily family;
    };
    const T templates[] = {
        {"FemaleCharacter", "female", TemplateFamily::Spawner},       {"MaleCharacter", "male", TemplateFamily::Spawner},
        {"OtherFemaleCharacter", "female", TemplateFamily::Friend},   {"OtherMaleCharacter", "male", TemplateFamily::Friend},
        {"FemaleNormalCharacter", "female", TemplateFamily::Manager}, {"MaleNormalCharacter", "male", TemplateFamily::Manager},
        {"FemalePhotoCharacter", "female", TemplateFamily::Manager},  {"MalePhotoCharacter", "male", TemplateFamily::Manager},
        {"FemaleMemojiCharacter", "female", TemplateFamily::Manager}, {"MaleMemojiCharacter", "male", TemplateFamily::Manager},
    };
    for (const T& t : templates)
        Write(c, c.resources / "Characters" / (std::string(t.name) + ".glb"),
              Glb(c, BuildAvatarTemplate(t.name, t.sex, t.family, defaultsBySex[t.sex]), t.name));
    Write(c, c.resources / "Characters" / "AssembleDoubleCharacter.glb", Glb(c, BuildPairRigTemplate(), "AssembleDoubleCharacter"));
    for (const Item& it : Catalogue())
        if (it.part == "eyeshape") {
            platform::Model eye = BuildEyeModel(it.name + "_model", it.style, it.sex);
            Write(c, c.resources / "Characters" / "Clips" / (it.name + "_model_blink.glb"), Glb(c, eye, it.name + " blink"));
        }

    // Scenarios: built-in idles and GIF packs.
    json gifList = json::array();
    for (const ScenarioItem& s : Scenarios()) {
        // The home screen tells its idle by "breathing" in the body clip's name.
        const std::string clipBase = s.gif ? s.name : s.name + "_breathing";
        std::vector<std::pair<std::string, platform::Model>> clips;
        clips.emplace_back(clipBase + "_body", BuildBodyClip(clipBase + "_body", s.motion, s.seconds));
        for (int e = 0; e < EyeShapeCount(); ++e)
            clips.emplace_back(clipBase + "_eye" + std::to_string(e), BuildEyeClip(clipBase + "_eye" + std::to_string(e), e, s.seconds));
        if (!s.gif) {
            Write(c, c.resources / "MyHomeAnimation" / (s.name + ".glb"),
                  Glb(c, BuildScenarioTemplate(s, "MyHomeAnimation/" + clipBase), s.name));
            for (auto& [n, m] : clips) Write(c, c.resources / "MyHomeAnimation" / (n + ".glb"), Glb(c, m, n));
            continue;
        }
        PackBuilder p;
        p.Add(s.name, "GameObject", s.name + ".glb", Glb(c, BuildScenarioTemplate(s, s.name), s.name));
        for (auto& [n, m] : clips) p.Add(n, "AnimationClip", n + ".glb", Glb(c, m, n));
        const std::string rel = "gif/" + s.sex + "/" + s.name;
        std::string why;
        if (!p.Write(c.content / rel, &why)) Fail(c, why);
        const Urls u = UrlsFor(c, rel);
        Item icon{s.sex, "suit", s.name, s.sex == "female" ? glm::vec4(0.98f, 0.6f, 0.7f, 1) : glm::vec4(0.5f, 0.7f, 0.95f, 1),
                  glm::vec4(0.4f, 0.4f, 0.5f, 1), 0};
        Write(c, c.content / "icons" / s.sex / "gif" / (s.name + ".png"), PaintIcon(icon));
        json e = ListEntry(c, icon, std::to_string(uid++), u, "0");
        e["icon_url"] = e["new_icon"] = c.baseUrl + "icons/" + s.sex + "/gif/" + s.name + ".png";
        e["parent_name"] = s.sex;
        gifList.push_back(e);
    }

    // AR scenarios: packs under ar/<sex>/<name> (the template is named as the pack file), built-in ones under
    // ARScenario/; each with its body and eye clips and its music.
    for (const ArScenarioItem& s : ArScenarios()) {
        std::vector<std::pair<std::string, platform::Model>> clips;
        clips.emplace_back(s.name + "_body", BuildBodyClip(s.name + "_body", s.motion, s.seconds));
        for (int e = 0; e < EyeShapeCount(); ++e)
            clips.emplace_back(s.name + "_eye" + std::to_string(e), BuildEyeClip(s.name + "_eye" + std::to_string(e), e, s.seconds));
        const std::vector<uint8_t> music = WavTune(s.seconds, s.notes, 2);
        if (s.builtIn) {
            const std::string prefix = "ARScenario/" + s.name;
            Write(c, c.resources / "ARScenario" / (s.name + ".glb"), Glb(c, BuildArScenarioTemplate(s, prefix, prefix + "_music"), s.name));
            for (auto& [n, m] : clips) Write(c, c.resources / "ARScenario" / (n + ".glb"), Glb(c, m, n));
            Write(c, c.resources / "ARScenario" / (s.name + "_music.wav"), music);
            continue;
        }
        PackBuilder p;
        p.Add(s.name, "GameObject", s.name + ".glb", Glb(c, BuildArScenarioTemplate(s, s.name, s.name + "_music"), s.name));
        for (auto& [n, m] : clips) p.Add(n, "AnimationClip", n + ".glb", Glb(c, m, n));
        p.Add(s.name + "_music", "AudioClip", s.name + "_music.wav", music);
        std::string why;
        if (!p.Write(c.content / "ar" / s.sex / s.name, &why)) Fail(c, why);
    }
    // The AR interface's scenario grid: slides up from below the screen and back; the snap shut is one key.
    {
        auto slide = [](const std::string& name, float seconds, float fromY, float toY) {
            platform::Model m;
            const int root = m.AddNode(name);
            const int grid = m.AddNode("Grid", root);
            auto clip = std::make_shared<platform::AnimationClip>();
            clip->name = name;
            clip->length = seconds;
            clip->wrapMode = platform::WrapMode::ClampForever;
            platform::TransformCurve move;
            move.path = m.NodePath(grid);
            move.times = {0, seconds};
            move.values = {{0, fromY, 0, 0}, {0, toY, 0, 0}};
            clip->transformCurves.push_back(move);
            m.animations.push_back(clip);
            return m;
        };
        constexpr float kOpenY = -367, kClosedY = -967;  // the grid's top edge at the lower third, or below the screen
        Write(c, c.resources / "ARUI" / "ScenarioGridShow.glb", Glb(c, slide("ScenarioGridShow", 0.3f, kClosedY, kOpenY), "ScenarioGridShow"));
        Write(c, c.resources / "ARUI" / "ScenarioGridHide.glb", Glb(c, slide("ScenarioGridHide", 0.3f, kOpenY, kClosedY), "ScenarioGridHide"));
        Write(c, c.resources / "ARUI" / "ScenarioGridHideImmediate.glb",
              Glb(c, slide("ScenarioGridHideImmediate", 1.0f / 30, kClosedY, kClosedY), "ScenarioGridHideImmediate"));
    }
    // What the AR stand-ins play back: the camera image and the microphone.
    {
        int n = 0;
        for (const auto& png : PaintRoomFrames(4, 360, 640)) Write(c, c.content / "ar" / "camera" / (std::to_string(n++) + ".png"), png);
        Write(c, c.content / "ar" / "microphone.wav", WavVoice(3.0f));
        // Tracked, lost for a while, tracked again; the phone a little over 2 m in front of the avatar at the
        // origin, looking at it slightly downwards and drifting sideways.
        const json timeline = {
            {"phases", json::array({{{"at", 0}, {"state", "tracked"}}, {{"at", 3.0}, {"state", "lost"}}, {{"at", 4.5}, {"state", "tracked"}}})},
            {"device", json::array({{{"at", 0}, {"position", {0, 1.25, 2.4}}, {"rotation", {12, 180, 0}}},
                                    {{"at", 6}, {"position", {0.35, 1.3, 2.3}}, {"rotation", {12, 188, 0}}},
                                    {{"at", 12}, {"position", {0, 1.25, 2.4}}, {"rotation", {12, 180, 0}}}})},
            {"cameraImage", {{"folder", "camera"}, {"fps", 4}}}};
        WriteJson(c, c.content / "ar" / "tracking.json", timeline);
        // Instant tracking: the phone held 1.6 m up (the tracker plants the ground 2 m below it), looking 40
        // degrees down, tilted so that a tap brings no hint until 6 s, upright after; tracked, lost from 4 s
        // to 5.5 s, tracked again. A tap at about 1.5 s places the avatar; drags, pinches and taps follow.
        const json instant = {
            {"phases", json::array({{{"at", 0}, {"state", "tracked"}}, {{"at", 4.0}, {"state", "lost"}}, {{"at", 5.5}, {"state", "tracked"}}})},
            {"device", json::array({{{"at", 0}, {"position", {0, 1.6, 0}}, {"rotation", {40, 0, 0}}},
                                    {{"at", 8}, {"position", {0.3, 1.6, 0.1}}, {"rotation", {40, 4, 0}}}})},
            {"cameraImage", {{"folder", "camera"}, {"fps", 4}}},
            {"accelerometer", json::array({{{"at", 0}, {"acceleration", {0, -0.7, -0.7}}},
                                           {{"at", 6}, {"acceleration", {0, -1, 0}}}})}};
        WriteJson(c, c.content / "ar" / "instant.json", instant);
    }

    // Two-avatar GIF packs and the movie makers.
    if (std::string why; !WriteMovieContent(c.content, c.resources, &why)) Fail(c, "movies: " + why);
    {
        std::vector<std::string> errors;
        WriteMyHomeContent(c.content, c.resources, errors);
        for (const auto& e : errors) Fail(c, e);
    }

    // Default icons that ship with the app.
    Write(c, c.resources / "Icons" / "female_defaultIcon.png", PaintIcon({"female", "suit", "", glm::vec4(0.9f, 0.9f, 0.9f, 1), glm::vec4(0.8f, 0.8f, 0.8f, 1), 0}));
    Write(c, c.resources / "Icons" / "male_defaultIcon.png", PaintIcon({"male", "suit", "", glm::vec4(0.9f, 0.9f, 0.9f, 1), glm::vec4(0.8f, 0.8f, 0.8f, 1), 0}));

    // API replies: the "data" of each call.
    const fs::path api = c.content / "api" / "v1";
    for (auto& [part, info] : lists) {
        json reply = {{"info", info}};
        for (const Palette& pal : Palettes())
            if (pal.part == part) reply["color"] = Colours(pal.colours);
        WriteJson(c, api / "get_body_list_info" / ("type_" + part + ".json"), reply);
    }
    for (auto& [key, info] : sexLists) {
        const std::string sexField = key.substr(0, key.find('/')), part = key.substr(key.find('/') + 1);
        json reply = {{"info", info}};
        for (const Palette& pal : Palettes())
            if (pal.part == part) reply["color"] = Colours(pal.colours);
        const char* call = part == "suit_new" ? "get_suit_list_info" : "get_body_list_info";
        WriteJson(c, api / call / ("type_" + part) / ("sex_" + sexField + ".json"), reply);
    }
    WriteJson(c, api / "get_body_list_info" / "type_skincolor.json", {{"info", Colours(SkinColours())}});
    WriteJson(c, api / "get_body_list_info.json", {{"info", json::array()}});
    WriteJson(c, api / "get_suit_list_info" / "type_suit_new.json", {{"info", suitList}});
    WriteJson(c, api / "get_suit_list_info.json", {{"info", suitList}});
    WriteJson(c, api / "get_gif_animation_info.json", {{"info", gifList}});
    WriteJson(c, api / "get_version_check.json", {{"res_version", "1"}, {"is_change", "1"}});
    WriteJson(c, api / "get_old2new_data.json", old2new);
    for (const std::string sex : {"0", "1"}) {
        const bool female = sex == "0";
        json types = json::array();
        for (const char* t : {"head", "haircut", "eyebrow", "eyeshape", "eyeball", "mouth", "glass"})
            types.push_back({{"type", t}, {"normal_icon", c.baseUrl + "icons/types/" + t + ".png"}, {"pressed_icon", c.baseUrl + "icons/types/" + t + "_on.png"}});
        for (const char* t : female ? std::vector<const char*>{"eyemakeup", "eyelash"} : std::vector<const char*>{"beard"})
            types.push_back({{"type", t}, {"normal_icon", c.baseUrl + "icons/types/" + t + ".png"}, {"pressed_icon", c.baseUrl + "icons/types/" + t + "_on.png"}});
        WriteJson(c, api / "get_body_type_list_info" / ("sex_" + sex + ".json"), {{"body_type", types}});
    }

    // Sample profiles: a downloaded item value where the catalogue has one, else the default's bare name.
    for (const std::string sex : {"female", "male"}) {
        nlohmann::ordered_json profile = nlohmann::ordered_json::object();
        for (const Item& it : defaultsBySex[sex]) {
            if (it.part == "top" || it.part == "bottom" || it.part == "shoe") continue;  // dressed by the suit
            const std::string key = sex + it.part;
            profile[key] = (it.part == "haircut" || it.part == "glass") && values.count(key) ? json(values[key]) : json(it.name);
        }
        for (const Item& it : Catalogue())
            if (it.sex == sex && it.part == "suit" && c.defaults.count(it.name)) profile[sex + "suit"] = it.name;
        std::string why;
        if (!WriteText(c.content / "profiles" / (sex + ".json"), profile.dump(2) + "\n", &why)) Fail(c, why);
        // A friend: the male sample in a downloaded suit, so that a device holding only the defaults fetches
        // every pack but the built-in ones.
        if (sex == "male" && values.count("malesuit")) {
            profile["malesuit"] = values["malesuit"];
            if (!WriteText(c.content / "profiles" / "friend.json", profile.dump(2) + "\n", &why)) Fail(c, why);
        }
    }

    // A sample old profile ("Character Profile.json", the older record of the app data folder): a female in
    // the garments of a suit that is not a default, with a downloaded haircut and eyes and default head and mouth.
    {
        const auto feature = [](Tavimo::Resources::AssetType part, const std::string& path, int r, int g, int b) {
            using ordered = nlohmann::ordered_json;
            return ordered{{"part", static_cast<int>(part)}, {"assetID", "assets/female/" + path},
                           {"color", ordered{{"r", r}, {"g", g}, {"b", b}, {"a", 255}}}};
        };
        using Tavimo::Resources::AssetType;
        const nlohmann::ordered_json features = nlohmann::ordered_json::array({
            feature(AssetType::top, "top/g_a115_tops", 255, 255, 255),
            feature(AssetType::bottom, "bottom/g_a115_bottoms", 255, 255, 255),
            feature(AssetType::shoe, "shoe/g_a115_shoes_highheel", 255, 255, 255),
            feature(AssetType::head, "head/g_head_a", 243, 203, 202),
            feature(AssetType::haircut, "haircut/g_hair_a083", 170, 120, 70),
            feature(AssetType::eyeball, "eyeball/g_eyes_a001", 90, 150, 90),
            feature(AssetType::mouth, "mouth/g_mouth_a000", 221, 62, 122),
        });
        const nlohmann::ordered_json old = {{"sex", 0}, {"lastUpdateTime", 86430}, {"selectedFeatures", features}};
        std::string why;
        if (!WriteText(c.content / "profiles" / "old" / "Character Profile.json", old.dump() + "\n", &why)) Fail(c, why);
    }

    if (c.errors) {
        std::fprintf(stderr, "tavimo_content_gen: %d errors\n", c.errors);
        return 1;
    }
    return 0;
}
