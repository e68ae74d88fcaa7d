// The single scenario player: which template each play path mounts under the AR anchor, the names the host
// is told, the music that follows the avatar's loop, the props' outline, the record cameras and the
// watermark, and the refusals (not an AR scene, avatar not ready, a template without a scenario).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ar/ArCharacterLoad.h"
#include "ar/ArBoot.h"
#include "ar/ScenarioPlayer.h"
#include "assets/ResourceManager.h"
#include "avatar/AvatarBoot.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/CharacterProfile.h"
#include "avatar/FeatureUpdater.h"
#include "frame/Home.h"
#include "media/MediaBoot.h"
#include "media/ReplayCamComponent.h"
#include "media/Scenario.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/ar/ArCameraRig.h"
#include "platform/ar/ArSession.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/assets/ModelTemplate.h"
#include "platform/assets/Pack.h"
#include "platform/assets/Renderers.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavDecoder.h"
#include "tests/support/HelpFixture.h"

namespace {

namespace fs = std::filesystem;
using Tavimo::AR::ScenarioPlayer;
using Tavimo::Characters::Character;
using Tavimo::Characters::ManifestLoads;
using Tavimo::Characters::ManifestLoadTask;
using Tavimo::Resources::Scenario;
using namespace platform;

// A short silent WAV: enough for the music's position to be followed.
std::vector<uint8_t> SilentWav(float seconds) { return EncodeWav16(std::vector<float>(size_t(seconds * 44100) * 2, 0.0f), 44100, 2); }

// Makes a new material per call, so models built from it share no outline value. The outline tests
// scale 0.66: an anchor scale of 2 must give 1.32, and 0.5 must give 0.33.
std::shared_ptr<Material> Toon(const std::string& name) {
    auto m = std::make_shared<Material>("Tavemo/Hair");
    m->name = name;
    m->SetFloat("_Outline", 0.66f);
    return m;
}

// Tests fill this aggregate by position, as in {"plain_id", false}, so the order of the fields
// matters: a field put before withScenario would change what that false means. The default
// bodySeconds equals the 2 s of silent music used by the fixture.
struct ScenarioSpec {
    std::string name;
    bool withScenario = true;
    bool withMusic = true;
    float bodySeconds = 2;
};

// A scenario template: root (Scenario, AudioSource with "music"), the avatar's mount "Anchor", and props
// named "<name>_prop" with two materials and "<name>_prop2" with one.
Model ScenarioModel(const ScenarioSpec& s) {
    Model m = BuildSkinnedFigure({.name = s.name + "_prop", .triangles = 8, .bones = 1, .withClip = false});
    // The figure's root becomes a child of the scenario root.
    const int oldRoot = m.roots.at(0);
    // The new root is linked by hand: the root list, the child list and the parent index must
    // agree, since the figure was built as a tree of its own.
    const int root = m.AddNode(s.name);
    m.roots = {root};
    m.nodes[size_t(root)].children = {oldRoot};
    m.nodes[size_t(oldRoot)].parent = root;
    // Has to come after the root's child list is set, because that assignment replaces the whole
    // list and would drop a node added earlier.
    const int anchor = m.AddNode("Anchor", root);
    // Gives the first node with a mesh two material slots, then stops. The mesh is padded to two
    // submeshes by repeating its first one, so there is a submesh for both slots. The outline test
    // counts on finding exactly two materials in a mounted copy.
    for (auto& n : m.nodes)
        if (n.mesh >= 0) {
            m.materials = {Toon(s.name + "_a"), Toon(s.name + "_b"), Toon(s.name + "_c")};
            n.materials = {0, 1};
            while (m.meshes[size_t(n.mesh)]->submeshes.size() < 2) m.meshes[size_t(n.mesh)]->submeshes.push_back(m.meshes[size_t(n.mesh)]->submeshes[0]);
            break;
        }
    auto body = std::make_shared<AnimationClip>();
    // Tests recognise which scenario the avatar is playing by this clip name: the template "wave"
    // gives "wave_body".
    body->name = s.name + "_body";
    body->length = s.bodySeconds;
    // The loop mode and the length together make the wrap that the music test looks for.
    body->wrapMode = WrapMode::Loop;
    TransformCurve sway;  // a clip needs a curve to be stored; the avatar has no such node, so it moves nothing
    sway.path = m.NodePath(anchor);
    sway.times = {0, s.bodySeconds};
    sway.values = {{0, 0, 0, 0}, {0, 0.01f, 0, 0}};
    body->transformCurves.push_back(sway);
    m.animations.push_back(body);
    Json comps = Json::array();
    // The scenario ties the clip to its mount: "parent" refers to the Anchor node as its index
    // plus one, and "bodyClip" names the clip added above. Without this component the model is
    // still a valid template, which the refusal test uses.
    if (s.withScenario)
        comps.push_back({{"type", "Scenario"},
                         {"fields", {{"animations", Json::array({{{"parent", {{"ref", anchor + 1}}}, {"bodyClip", {{"asset", body->name}}}}})}}}});
    // The clip is given by asset name. In a pack it is the "music" entry that WritePack adds; for
    // a template built in memory, Template() sets the clip itself.
    if (s.withMusic) comps.push_back({{"type", "AudioSource"}, {"fields", {{"clip", {{"asset", "music"}}}, {"loop", true}, {"playOnAwake", true}}}});
    m.nodes[size_t(root)].components = comps;
    return m;
}

// Runs the player in a booted engine with a fake host. The user avatar, the resource manager, the
// load hooks and the AR session are static state, so they are reset around each test; otherwise
// one test's avatar or loader would show up in the next.
class ScenarioPlayerTest : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        EngineConfig config;
        config.fixedDeltaTime = 0.01;  // 10 ms frames: the 50 ms of a burst are five frames
        config.settingsFile = (root / "data" / "settings.db").string();
        Engine::Boot(config);
        // The models name their components by type ("Scenario", "Character", "Animation"), so the
        // registrations come before a template is built.
        AvatarBoot::Register();
        MediaBoot::Register();
        ArBoot::Register();
        App::SetScreenSize(64, 96);
        QFrame::ResourceManager::ResetForTests();
        GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
        // An empty hook stands for a missing asset manager. Tests that want loads assign their own
        // function, and the test without a manager relies on this null.
        ManifestLoads::loadAsset = nullptr;
        ManifestLoads::unloadAsset = nullptr;
        ar::ArSession::Reset();
        music_ = std::make_shared<AudioClip>();
        music_->name = "music";
        music_->format = "wav";
        music_->bytes = SilentWav(2);
        fs::create_directories(root / "packs");
    }
    // Undoes SetUp from the inside out: scene references and packs go while the engine is still
    // up, then the engine shuts down, and the base fixture ends last.
    void TearDown() override {
        // The hooks hold lambdas that capture a test's local variables by reference, so they must
        // not stay set after the test body has returned.
        ManifestLoads::loadAsset = nullptr;
        ManifestLoads::unloadAsset = nullptr;
        Character::user.reset();
        QFrame::ResourceManager::ResetForTests();
        AssetPack::UnloadAll(true);
        Engine::Shutdown();
        ar::ArSession::Reset();
        HelpFixture::TearDown();
    }

    // Home in `scene`, the anchor, a ready user avatar under it, then the player (created last, as scene data
    // would order it).
    ScenarioPlayer* MakeScene(const std::string& scene = Home::SCENE_AR_SINGLE_ARKIT, bool withAvatar = true,
                              const std::function<void(ScenarioPlayer&)>& sceneData = {}) {
        // Home carries the current scene name, which decides whether the player stays, so it is
        // made before the player.
        GameObject::Create("Home")->AddComponent<Home>()->currentScene = scene;
        anchor_ = GameObject::Create("ArCharacterLoad");
        anchor_->AddComponent<ArCharacterLoad>();
        if (withAvatar) MakeAvatar();
        waterMark_ = GameObject::Create("WaterMark");
        recorder_ = GameObject::Create("Recorder")->AddComponent<ReplayCamComponent>();
        GameObject* g = GameObject::Create("ScenarioPlayer");
        // The object is inactive while the player gets its watermark, recorder and scene data. The
        // player reads these when it starts, for example to collect the record cameras, so they
        // must be in place before SetActive(true).
        g->SetActive(false);
        auto* p = g->AddComponent<ScenarioPlayer>();
        p->waterMaskGo = waterMark_;
        p->replayCamComponent = recorder_;
        if (sceneData) sceneData(*p);
        g->SetActive(true);
        // Lets the start-up run before the test looks at the player. In a scene that is not an AR
        // scene the player removes itself, so a caller that expects this watches the result
        // through a Ref.
        Engine::Step();
        return p;
    }
    // Builds the avatar, hangs it under the anchor and makes it the global user. The assertion at
    // the end leaves just this helper when it fails; MakeScene would still go on and build the
    // player.
    void MakeAvatar() {
        Model m = BuildSkinnedFigure({.name = "User", .triangles = 16, .bones = 2, .withClip = false});
        const int eyes = m.AddNode("Eyes", 0);
        // The explicit id 100001 lets the Character's animationPlayer field refer to the player
        // component on the same node.
        m.nodes[0].components = Json::array({{{"type", "Animation"}, {"fields", Json::object()}},
                                             {{"type", "CharacterAnimationPlayer"}, {"id", 100001}, {"fields", Json::object()}},
                                             {{"type", "Character"}, {"fields", {{"animationPlayer", {{"ref", 100001}}}}}}});
        m.nodes[size_t(eyes)].components = Json::array({{{"type", "EyeShapeUpdater"}, {"fields", {{"part", "eyeshape"}}}}});
        // Held in a member so that the template lives as long as the avatar copied from it. The
        // copy keeps the name "User", which Mounted() uses to leave it out.
        avatarTemplate_ = BuildModelTemplate(m, "User");
        GameObject* avatar = Instantiate(avatarTemplate_.get(), &anchor_->transform());
        Character::user = avatar->GetComponent<Character>();
        // Readiness may take some frames, so up to three are given. A player asked to play before
        // that refuses.
        for (int i = 0; i < 3 && !Character::user->ready(); ++i) Engine::Step();
        ASSERT_TRUE(Character::user->ready());
    }
    // The template in a pack file at `file`, with the music beside it.
    std::string WritePack(const fs::path& file, const ScenarioSpec& s, const std::string& extraName = "") {
        // Failures are reported with EXPECT because a function that returns a value cannot use the
        // ASSERT macros.
        PackWriter w;
        std::string why;
        auto glb = ExportGlb(ScenarioModel(s), &why);
        EXPECT_FALSE(glb.empty()) << why;
        // The entry name is what ARPlay looks for, taken from the last segment of the pack's path.
        // Callers therefore give the file and the spec the same name.
        w.Add(s.name, AssetKind::GameObject, s.name + ".glb", glb);
        // The second template has a scenario of its own, so a player that took the wrong entry
        // would mount it and show the wrong name instead of failing.
        if (!extraName.empty()) w.Add(extraName, AssetKind::GameObject, extraName + ".glb", ExportGlb(ScenarioModel({extraName}), &why));
        w.Add("music", AssetKind::AudioClip, "music.wav", SilentWav(2));
        EXPECT_TRUE(w.WriteFile(file.string(), &why)) << why;
        return file.string();
    }
    // Builds the template without a pack, so there is no "music" entry to resolve and the shared
    // clip is assigned directly. A spec without music has no AudioSource and skips this.
    std::shared_ptr<GameObject> Template(const ScenarioSpec& s) {
        auto t = BuildModelTemplate(ScenarioModel(s), s.name);
        if (auto* a = t->GetComponent<AudioSource>()) a->clip = music_;
        return t;
    }
    void Run(double seconds) {
        // Taking 1e-6 off the end keeps rounding in the summed frame times from costing an extra
        // frame: Run(0.05) is five frames of 10 ms, not six.
        const double end = Time::time() + seconds - 1e-6;
        while (Time::time() < end) Engine::Step();
    }
    // The name of the scenario copy that is current, or "".
    static std::string Current(ScenarioPlayer* p) {
        // The reference reads as null once the copy is destroyed, so "" covers both nothing played
        // yet and a copy that is gone.
        Scenario* s = p->mCurrentScenario.get();
        return s ? s->gameObject()->name() : "";
    }
    // What hangs under the anchor beside the avatar (destroyed objects are gone after their frame).
    std::vector<std::string> Mounted() const {
        // Returns names in child order, so comparing with a one-element list checks both that the
        // right copy is there and that no older copy remains.
        std::vector<std::string> out;
        for (int i = 0; i < anchor_->transform().childCount(); ++i) {
            GameObject* c = anchor_->transform().GetChild(i)->gameObject();
            if (c->name() != "User") out.push_back(c->name());
        }
        return out;
    }
    // The first text of each recorded call in the order of the calls, with "" for a call without
    // texts. Comparing the whole list checks the number, order and content of the calls together.
    std::vector<std::string> Texts(const std::string& call) const {
        std::vector<std::string> out;
        for (const auto& c : host.CallsOf(call)) out.push_back(c.texts.empty() ? "" : c.texts[0]);
        return out;
    }

    // The Refs do not own their objects and turn false when these are destroyed; the shared
    // pointers below keep the template and the clip alive.
    Ref<GameObject> anchor_, waterMark_;
    Ref<ReplayCamComponent> recorder_;
    std::shared_ptr<GameObject> avatarTemplate_;
    std::shared_ptr<AudioClip> music_;
};

// ---- names

TEST(ScenarioPlayerNames, HostIsToldTheFileNameWithoutItsTimeStamp) {
    // The name is the last path segment without a closing underscore and exactly fourteen digits.
    // "wave_20190101120000" loses those 15 characters, while the short number in "wave_01" belongs
    // to the name and stays.
    const std::pair<const char*, const char*> cases[] = {
        {"assets/female/scenario/wave_20190101120000", "wave"},
        {"assets/female/scenario/wave_01", "wave_01"},
        {"wave_20190101120000", "wave"},
        {"a/b/dance_2019010112000", "dance_2019010112000"},  // 13 digits: not a time stamp
        {"a/b/dance20190101120000", "dance20190101120000"},  // no underscore before the digits
        {"assets/male/scenario/[default]", "[default]"},
        {"folder/", ""},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(ScenarioPlayer::ScenarioNameOf(id), name) << id;
}

TEST(ScenarioPlayerNames, PackPathsLastSegmentIsTheAssetName) {
    // Unlike the name told to the host, the asset name keeps its time stamp, because it is the key
    // for finding the template inside the pack.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/ar/female/dance_01", "dance_01"}, {"dance_01", "dance_01"}, {"ar/dance_20190101120000", "dance_20190101120000"}};
    for (const auto& [path, name] : cases) EXPECT_EQ(ScenarioPlayer::AssetNameOf(path), name) << path;
}

// ---- creation

TEST_F(ScenarioPlayerTest, LivesOnlyInTheArScenes) {
    struct Case {
        std::string scene;
        bool kept;
    };
    // Scene names are compared exactly: "ar arkit single" differs from an accepted name just by
    // its case and is refused. The spellings, including both "Kundan" and "Kudan", must stay as
    // they are.
    const Case cases[] = {{"AR Kundan Single", true},  {"AR ARKit Single", true},  {"Test AR Single", true},
                          {"Ar wikitube single", true}, {"AR Kudan Double", true}, {"AR ARKit Double", true},
                          {"Test AR Multiple", true},  {"Home", false},           {"Character Setup", false},
                          {"ar arkit single", false}};
    for (const Case& c : cases) {
        log.Clear();
        ScenarioPlayer* p = MakeScene(c.scene, false);
        // The Ref tells whether the player survived the step; the raw pointer may be used again
        // just when the player was kept.
        const Ref<ScenarioPlayer> player(p);
        Engine::Step();
        EXPECT_EQ(bool(player), c.kept) << c.scene;
        EXPECT_EQ(log.Count(LogLevel::Error, "This is not an AR scene, ScenarioPlayer will be destroyed"), c.kept ? 0 : 1) << c.scene;
        if (c.kept) {
            EXPECT_FALSE(waterMark_->activeSelf()) << c.scene << ": the watermark is hidden until a recording";
            EXPECT_EQ(p->mDefaultScenarioAssetID, "assets/female/scenario/[default]");
            EXPECT_EQ(p->volume(), 1.0f);
        }
        // Clears the scene before the next case. A player left over would still be the single
        // instance, and the next one would remove itself.
        for (auto* g : {"Home", "ArCharacterLoad", "WaterMark", "Recorder", "ScenarioPlayer"})
            if (GameObject* o = GameObject::Find(g)) DestroyImmediate(o);
        Engine::Step();
    }
}

TEST_F(ScenarioPlayerTest, ASecondPlayerRemovesItself) {
    ScenarioPlayer* first = MakeScene();
    GameObject* other = GameObject::Create("Second Player");
    // AddComponent's raw pointer would be useless after the removal, so a Ref watches the
    // component instead.
    const Ref<ScenarioPlayer> second(other->AddComponent<ScenarioPlayer>());
    Engine::Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(ScenarioPlayer::instance(), first);
}

// ---- Play(assetID): the asset manager's load tasks

TEST_F(ScenarioPlayerTest, PlayBeforeTheAvatarIsReadyDoesNothing) {
    // No avatar is made, so the ready check is what stops the play; the counter proves that the
    // loader is not even asked.
    ScenarioPlayer* p = MakeScene(Home::SCENE_AR_SINGLE_ARKIT, false);
    int loads = 0;
    ManifestLoads::loadAsset = [&](const std::string&) {
        ++loads;
        return nullptr;
    };
    p->Play("assets/female/scenario/wave_01");
    EXPECT_EQ(log.Count(LogLevel::Error, "Character is not completely loaded!"), 1);
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(host.CallsOf("_unityScenarioName").empty());
    // The requested id is stored before the ready check, so it is remembered although nothing was
    // loaded and the host was told nothing.
    EXPECT_EQ(p->playingScenarioAssetID(), "assets/female/scenario/wave_01");
}

TEST_F(ScenarioPlayerTest, PlayByAssetIdMountsTheTasksTemplateAndTellsTheHost) {
    ScenarioPlayer* p = MakeScene();
    auto wave = Template({"wave"});
    std::vector<std::string> asked;
    std::vector<std::shared_ptr<ManifestLoadTask>> unloaded;
    // Stands in for the asset manager: an id containing "missing" gives a finished task without
    // success, and other ids give the wave template.
    ManifestLoads::loadAsset = [&](const std::string& id) {
        asked.push_back(id);
        auto t = std::make_shared<ManifestLoadTask>();
        t->meta.ID = id;
        t->success = id.find("missing") == std::string::npos;
        if (t->success) t->asset = wave;
        return t;
    };
    ManifestLoads::unloadAsset = [&](const std::shared_ptr<ManifestLoadTask>& t) { unloaded.push_back(t); };

    p->Play("assets/female/scenario/wave_20190101120000");
    // Kept so that the hand-back can be checked by identity: the very task of the first play must
    // reach unloadAsset when the second play starts.
    const auto first = p->mCurrentTask;
    Engine::Step();
    EXPECT_EQ(Current(p), "wave");
    EXPECT_EQ(Mounted(), std::vector<std::string>{"wave"});
    EXPECT_EQ(Texts("_unityScenarioName"), std::vector<std::string>{"wave"});
    EXPECT_EQ(p->playingScenarioAssetID(), "assets/female/scenario/wave_20190101120000");
    // The avatar plays the scenario's body clip.
    auto* state = Character::user->animationPlayer->GetPlayingState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->name(), "wave_body");

    // A failed task: the host still hears the name; the previous task was handed back first.
    p->Play("assets/female/scenario/missing_01");
    Engine::Step();
    ASSERT_EQ(unloaded.size(), 1u);
    EXPECT_EQ(unloaded[0], first);
    EXPECT_EQ(log.Count(LogLevel::Error, "Load AR scenario failed, asset ID : assets/female/scenario/missing_01"), 1);
    EXPECT_EQ(Texts("_unityScenarioName"), (std::vector<std::string>{"wave", "missing_01"}));
    EXPECT_EQ(Current(p), "wave") << "the previous scenario keeps playing";
    // The loader receives the full ids, time stamp included; the shortening applies to the name
    // sent to the host.
    EXPECT_EQ(asked, (std::vector<std::string>{"assets/female/scenario/wave_20190101120000", "assets/female/scenario/missing_01"}));
}

TEST_F(ScenarioPlayerTest, PlayWithoutTheAssetManagerLogsAndStillNamesTheScenario) {
    ScenarioPlayer* p = MakeScene();
    // PlayDefault goes the same way as Play with the default asset id, so the missing loader is
    // logged with that id and the host gets its last segment.
    p->PlayDefault();
    EXPECT_EQ(log.Count(LogLevel::Error, "Load AR scenario failed, asset ID : assets/female/scenario/[default]"), 1);
    EXPECT_EQ(Texts("_unityScenarioName"), std::vector<std::string>{"[default]"});
    EXPECT_EQ(p->mCurrentTask, nullptr);
    EXPECT_EQ(Current(p), "");
}

// ---- ARPlay(path): packs and the built-in templates

TEST_F(ScenarioPlayerTest, EmptyPathPlaysTheBuiltInScenarioOfTheProfilesSex) {
    for (const auto sex : {Tavimo::Resources::Sex::male, Tavimo::Resources::Sex::female}) {
        // The profile is set before anything plays, since its sex chooses between the two built-in
        // templates.
        Tavimo::Resources::CharacterProfile::LoadDefault(sex);
        ScenarioPlayer* p = MakeScene();
        p->femaleArRs = Template({"female_builtin"});
        p->maleArRs = Template({"male_builtin"});
        p->ARPlay("");
        Run(0.05);
        EXPECT_EQ(Current(p), "") << "nothing before 0.1 s";
        // Seven more frames bring the total to 0.12 s, just past the 0.1 s delay, so the two
        // checks enclose the moment of the load.
        Run(0.07);
        EXPECT_EQ(Current(p), sex == Tavimo::Resources::Sex::male ? "male_builtin" : "female_builtin");
        EXPECT_TRUE(host.CallsOf("_unityScenarioName").empty()) << "ARPlay does not name the scenario";
        for (auto* g : {"Home", "ArCharacterLoad", "WaterMark", "Recorder", "ScenarioPlayer"})
            if (GameObject* o = GameObject::Find(g)) DestroyImmediate(o);
        // The user reference is static and outlives the scene objects, so it is cleared before the
        // next round makes its own avatar.
        Character::user.reset();
        Engine::Step();
    }
}

TEST_F(ScenarioPlayerTest, PathsLastSegmentNamesTheTemplateInThatVeryPack) {
    ScenarioPlayer* p = MakeScene();
    // The pack also holds a scenario named "other", which shows that the template is picked by
    // name and not because it is the sole one.
    const std::string pack = WritePack(root / "packs" / "dance_01", {"dance_01"}, "other");
    p->ARPlay(pack);
    Run(0.15);
    EXPECT_EQ(Current(p), "dance_01");
    EXPECT_EQ(Mounted(), std::vector<std::string>{"dance_01"});
    EXPECT_EQ(Character::user->animationPlayer->GetPlayingState()->name(), "dance_01_body");
    ASSERT_NE(p->audioSrc(), nullptr);
    EXPECT_TRUE(p->audioSrc()->isPlaying()) << "the scenario's music plays with it";

    // A path without "/" is the whole asset name (and a pack file in the working folder).
    WritePack(root / "packs" / "dance_02", {"dance_02"});
    const fs::path before = fs::current_path();
    // The relative path is opened when the delayed load runs, not when ARPlay is called. The
    // working folder therefore has to stay changed until Run has passed the 0.1 s.
    fs::current_path(root / "packs");
    p->ARPlay("dance_02");
    Run(0.15);
    fs::current_path(before);
    EXPECT_EQ(Current(p), "dance_02");
    // One more frame, because a destroyed copy still counts as a child until its frame has ended.
    Engine::Step();
    EXPECT_EQ(Mounted(), std::vector<std::string>{"dance_02"}) << "the previous copy is destroyed";

    // A pack that is not there ends silently: the previous scenario keeps playing.
    p->ARPlay((root / "packs" / "nowhere").string());
    Run(0.15);
    EXPECT_EQ(Current(p), "dance_02");
    EXPECT_TRUE(host.CallsOf("_unityScenarioName").empty());
}

TEST_F(ScenarioPlayerTest, OfTwoArPlaysFiftyMillisecondsApartOnlyTheSecondLoads) {
    ScenarioPlayer* p = MakeScene();
    const std::string a = WritePack(root / "packs" / "burst_a", {"burst_a"});
    const std::string b = WritePack(root / "packs" / "burst_b", {"burst_b"});
    p->ARPlay(a);
    // With the 0.1 s delay the first play would load at 0.1 s. The second comes at 0.05 s, takes
    // its place and loads at about 0.15 s, well inside the 0.2 s that follow.
    Run(0.05);
    p->ARPlay(b);
    Run(0.2);
    EXPECT_EQ(Current(p), "burst_b");
    EXPECT_EQ(Mounted(), std::vector<std::string>{"burst_b"});
    // Checking the bundle is stricter than checking the mounted copy: it also rules out that the
    // first pack was loaded and then replaced.
    EXPECT_FALSE(QFrame::ResourceManager::instance()->HasAssetBundle("burst_a")) << "the first pack was never opened";
    EXPECT_TRUE(QFrame::ResourceManager::instance()->HasAssetBundle("burst_b"));
}

// Both play paths apply the player's volume to the new music and fit the props' outline to the anchor.
TEST_F(ScenarioPlayerTest, BothPathsApplyTheVolumeAndTheOutline) {
    ScenarioPlayer* p = MakeScene();
    anchor_->transform().SetLocalScale({2, 2, 2});
    // Set before there is any music, so the player has to remember the volume and apply it to
    // sources that appear later.
    p->SetVolume(0);
    // A snapshot of the avatar's outlines, taken at anchor scale 2 before anything plays. Reading
    // them again in the same order must give equal lists, which shows that fitting the props
    // leaves the avatar alone.
    std::vector<float> avatarOutlines;
    for (auto* r : Character::user->gameObject()->GetComponentsInChildren<Renderer>(true))
        for (const auto& m : r->sharedMaterials) avatarOutlines.push_back(m->GetFloat("_Outline"));
    const std::string pack = WritePack(root / "packs" / "quiet", {"quiet"});
    auto loud = Template({"loud"});
    ManifestLoads::loadAsset = [&](const std::string& id) {
        auto t = std::make_shared<ManifestLoadTask>();
        t->meta.ID = id;
        t->success = true;
        t->asset = loud;
        return t;
    };
    struct Case {
        const char* what;
        std::function<void()> play;
        std::string expected;
    };
    const Case cases[] = {
        {"ARPlay", [&] { p->ARPlay(pack); }, "quiet"},
        {"Play", [&] { p->Play("assets/female/scenario/loud"); }, "loud"},
    };
    for (const Case& c : cases) {
        c.play();
        // Long enough for ARPlay's delay; Play uses the same wait so that both paths share one set
        // of checks.
        Run(0.15);
        ASSERT_EQ(Current(p), c.expected) << c.what;
        ASSERT_NE(p->audioSrc(), nullptr) << c.what;
        EXPECT_EQ(p->audioSrc()->volume, 0.0f) << c.what << ": a muted player keeps new music quiet";
        int materials = 0;
        for (auto* r : p->mCurrentScenario->gameObject()->GetComponentsInChildren<Renderer>(true))
            for (const auto& m : r->sharedMaterials) {
                ++materials;
                EXPECT_NEAR(m->GetFloat("_Outline"), 1.32f, 1e-5) << c.what << " " << m->name;
            }
        // Without this count the outline loop would also pass if it found no renderer at all.
        EXPECT_EQ(materials, 2) << c.what;
        // The avatar's own outline is its updaters' business.
        std::vector<float> now;
        for (auto* r : Character::user->gameObject()->GetComponentsInChildren<Renderer>(true))
            for (const auto& m : r->sharedMaterials) now.push_back(m->GetFloat("_Outline"));
        EXPECT_EQ(now, avatarOutlines) << c.what;
    }
    // Writing the volume reaches the current music at once.
    p->SetVolume(1);
    EXPECT_EQ(p->audioSrc()->volume, 1.0f);
}

TEST_F(ScenarioPlayerTest, UpdateOutlineFollowsTheAnchorScale) {
    ScenarioPlayer* p = MakeScene();
    p->ARPlay(WritePack(root / "packs" / "ring", {"ring"}));
    Run(0.15);
    ASSERT_EQ(Current(p), "ring");
    // The order shows that the outline is worked out from the base value and not from the last
    // result: after scale 2, multiplying the current 1.32 by 0.5 would give 0.66, but 0.33 is
    // expected.
    for (const auto& [scale, outline] : std::vector<std::pair<float, float>>{{2, 1.32f}, {0.5f, 0.33f}, {1, 0.66f}}) {
        anchor_->transform().SetLocalScale({scale, scale, scale});
        p->UpdateOutline();
        for (auto* r : p->mCurrentScenario->gameObject()->GetComponentsInChildren<Renderer>(true))
            for (const auto& m : r->sharedMaterials) EXPECT_NEAR(m->GetFloat("_Outline"), outline, 1e-5) << scale;
    }
}

// A template without Scenario is refused on both paths; its copy does not stay behind.
TEST_F(ScenarioPlayerTest, TemplateWithoutScenarioIsRefusedAndItsCopyDestroyed) {
    ScenarioPlayer* p = MakeScene();
    // A good scenario plays first, so the test can show that a refusal leaves the current one
    // untouched.
    p->ARPlay(WritePack(root / "packs" / "good", {"good"}));
    Run(0.15);
    ASSERT_EQ(Current(p), "good");
    auto plain = Template({"plain_id", false});
    ManifestLoads::loadAsset = [&](const std::string& id) {
        auto t = std::make_shared<ManifestLoadTask>();
        t->meta.ID = id;
        t->success = true;
        t->asset = plain;
        return t;
    };
    const std::string pack = WritePack(root / "packs" / "plain_pack", {"plain_pack", false});
    p->ARPlay(pack);
    Run(0.15);
    p->Play("assets/female/scenario/plain_id");
    Engine::Step();
    // The path given to ARPlay appears whole in the message, while Play reports its asset id; the
    // two counts show that each path logged its own refusal once.
    EXPECT_EQ(log.Count(LogLevel::Error, "Get scenario failed, asset ID : " + pack), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Get scenario failed, asset ID : assets/female/scenario/plain_id"), 1);
    EXPECT_EQ(Current(p), "good") << "the previous scenario keeps playing";
    EXPECT_EQ(Mounted(), std::vector<std::string>{"good"});
    EXPECT_EQ(GameObject::Find("plain_pack"), nullptr);
    // The template itself is still held by "plain" under this name, so Find sees scene copies and
    // not templates, and null means that the refused copy is gone.
    EXPECT_EQ(GameObject::Find("plain_id"), nullptr);
}

// ---- music follows the avatar's loop

TEST_F(ScenarioPlayerTest, MusicRestartsOnceWhenTheBodyClipWraps) {
    struct Case {
        std::string what;
        std::vector<float> times;  // body clip time seen in successive frames
        int restarts;
    };
    // Times are taken within the 2 s loop. In "wrap in a later loop" the raw time grows from 3.98
    // to 4.01, yet its place in the loop falls from 1.98 to 0.01, so a plain comparison of raw
    // times would miss this restart.
    const Case cases[] = {
        {"wrap", {1.90f, 1.95f, 1.98f, 0.01f, 0.05f, 0.09f}, 1},
        {"growing", {0.10f, 0.50f, 1.00f, 1.50f, 1.98f}, 0},
        {"wrap in a later loop", {3.90f, 3.98f, 4.01f, 4.05f}, 1},
        {"two wraps", {1.98f, 0.01f, 1.00f, 1.99f, 0.02f}, 2},
    };
    ScenarioPlayer* p = MakeScene();
    p->ARPlay(WritePack(root / "packs" / "song", {"song"}));
    Run(0.15);
    ASSERT_NE(p->audioSrc(), nullptr);
    AudioSource* music = p->audioSrc();
    AnimationState* state = Character::user->animationPlayer->GetPlayingState();
    ASSERT_NE(state, nullptr);
    // The case times are written for a 2 s clip, so another length would make the expected
    // restarts wrong.
    ASSERT_FLOAT_EQ(state->length(), 2.0f);
    // The clip is stopped so that it does not advance by itself; the times written by the test are
    // then the ones the player sees.
    state->speed = 0;
    for (const Case& c : cases) {
        // Start each case from a position well inside the music.
        state->time = c.times.front();
        // Lets the player take over the case's first time. This frame can itself look like a wrap,
        // as from 1.98 at the end of "growing" to 3.90, which is 1.90 in the loop, so the music
        // position is set after it.
        Engine::Step();
        // About 0.45 s into the 2 s music: far enough from the start for a restart to show as a
        // drop, and far enough from the end that the music does not loop by itself within the few
        // frames of a case.
        music->SetTimeSamples(20000);
        int restarts = 0;
        int last = music->timeSamples();
        for (size_t i = 1; i < c.times.size(); ++i) {
            state->time = c.times[i];
            Engine::Step();
            // A restart is seen from outside as a position lower than in the frame before. In "two
            // wraps" the frames between let the music move on, so the second drop can be seen too.
            if (music->timeSamples() < last) ++restarts;
            last = music->timeSamples();
        }
        EXPECT_EQ(restarts, c.restarts) << c.what;
        EXPECT_TRUE(music->isPlaying()) << c.what;
    }
    // Nothing playing on the body: the cached time goes back to 0.
    Character::user->animationPlayer->mBodyAnimation->clip = nullptr;
    Engine::Step();
    EXPECT_EQ(p->mCachedPlayingTime, 0.0f);
}

// ---- recording

TEST_F(ScenarioPlayerTest, WatermarkShowsDuringARecordingUnlessTheHostSaysOne) {
    struct Case {
        std::string status;
        bool shown;
    };
    for (const Case& c : {Case{"1", false}, Case{"0", true}, Case{"", true}, Case{"true", true}}) {
        ScenarioPlayer* p = MakeScene();
        // The answer must be in place before StartRecord, which asks the host for it. Just the
        // exact text "1" hides the watermark; the empty text and "true" both show it.
        host.answers["_getWaterMaskStatus"] = c.status;
        p->StartRecord();
        EXPECT_EQ(waterMark_->activeSelf(), c.shown) << "status \"" << c.status << "\"";
        p->StopRecord();
        EXPECT_FALSE(waterMark_->activeSelf()) << c.status;
        // The recorder's end event hides it too and hands the path to the host.
        p->StartRecord();
        // This scene has no rig and so no cameras to film with; the event is invoked by hand to
        // stand for a finished file.
        recorder_->handleEndRecording.Invoke("/videos/take.mp4");
        EXPECT_FALSE(waterMark_->activeSelf()) << c.status;
        // The host's calls add up over the cases, so the last entry is the one from this case.
        EXPECT_EQ(Texts("_switchFlashLights").back(), "/videos/take.mp4");
        for (auto* g : {"Home", "ArCharacterLoad", "WaterMark", "Recorder", "ScenarioPlayer"})
            if (GameObject* o = GameObject::Find(g)) DestroyImmediate(o);
        Character::user.reset();
        Engine::Step();
    }
}

// The record cameras come from the rig: its camera image, its scene camera (named after the rig), then the
// user interface's camera; active cameras only, a later match replacing an earlier one.
TEST_F(ScenarioPlayerTest, RecordCamerasAreTakenFromTheRigInOrder) {
    Camera* ui = nullptr;
    Camera* background = nullptr;
    Camera* scene = nullptr;
    GameObject* rigObject = nullptr;
    auto rigWith = [&](bool sceneCameraActive) {
        // The flag is captured by value because it is a parameter of the outer lambda, gone by the
        // time MakeScene calls the inner one. The camera pointers live in the test body and are
        // filled by reference.
        return [&, sceneCameraActive](ScenarioPlayer& p) {
            rigObject = GameObject::Create("ARCameraRig");
            auto cam = [&](const std::string& name, Transform* parent) {
                GameObject* g = GameObject::Create(name, parent);
                return g->AddComponent<Camera>();
            };
            GameObject* deep = GameObject::Create("Mount", &rigObject->transform());
            cam("BackgroundCamera", &deep->transform());  // found first, replaced by the later one below
            background = cam("BackgroundCamera", &rigObject->transform());
            scene = cam("ARCameraRigCamera", &rigObject->transform());
            scene->gameObject()->SetActive(sceneCameraActive);
            // Its name fits neither the camera image nor the rig's scene camera, so it must not
            // appear among the three slots.
            cam("Helper Camera", &rigObject->transform());
            GameObject* off = GameObject::Create("Off", &rigObject->transform());
            cam("BackgroundCamera", &off->transform());
            off->SetActive(false);  // an inactive camera is not taken
            rigObject->AddComponent<ar::ArCameraRig>();
            ui = GameObject::Create("UI Camera")->AddComponent<Camera>();
            // The rig and the interface camera are handed over while the player is still inactive,
            // in time for its start-up to collect the cameras.
            p.arCameraRig = rigObject->GetComponent<ar::ArCameraRig>();
            p.uiCamera = ui;
        };
    };
    ScenarioPlayer* p = MakeScene(Home::SCENE_AR_SINGLE_ARKIT, false, rigWith(true));
    // Slots have fixed meanings: 0 for the camera image, 1 for the scene camera, 2 for the
    // interface. The size is asserted first because the lines below index into the list.
    ASSERT_EQ(p->recordCameraArr.size(), 3u);
    EXPECT_EQ(p->recordCameraArr[0].get(), background);
    EXPECT_EQ(p->recordCameraArr[1].get(), scene);
    EXPECT_EQ(p->recordCameraArr[2].get(), ui);
    // The rig and the interface camera go as well, since the second scene creates its own under
    // the same names.
    for (auto* g : {"Home", "ArCharacterLoad", "WaterMark", "Recorder", "ScenarioPlayer", "ARCameraRig", "UI Camera"})
        if (GameObject* o = GameObject::Find(g)) DestroyImmediate(o);
    Engine::Step();

    // The scene camera switched off: its slot stays empty and the recorder films the other two.
    p = MakeScene(Home::SCENE_AR_SINGLE_ARKIT, false, rigWith(false));
    ASSERT_EQ(p->recordCameraArr.size(), 3u);
    // The inactive camera leaves a null in the middle instead of shortening the list, so the
    // interface camera keeps slot 2.
    EXPECT_FALSE(p->recordCameraArr[1]);
    host.answers["_getWaterMaskStatus"] = "1";
    p->StartRecord();
    EXPECT_TRUE(recorder_->IsRecording()) << "empty slots are skipped";
    EXPECT_EQ(log.Count(LogLevel::Error, "record camera is null"), 0);
    Run(0.2);
    p->StopRecord();
    // The file is finished on the recorder's worker: give it real time on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Frames keep running while waiting, and the deadline turns a file that never arrives into a
    // failed check instead of a hang.
    while (host.CallsOf("_switchFlashLights").empty() && std::chrono::steady_clock::now() < deadline) {
        Engine::Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(Texts("_switchFlashLights").size(), 1u);
    const std::string video = Texts("_switchFlashLights")[0];
    EXPECT_TRUE(fs::is_regular_file(video)) << video;
    fs::remove(video);
}

TEST_F(ScenarioPlayerTest, WithoutARigTheRecorderRefusesForWantOfCameras) {
    ScenarioPlayer* p = MakeScene();
    // An empty list is not the same as a list with an empty slot: here there is nothing to film,
    // so the recorder logs the error and does not start.
    EXPECT_TRUE(p->recordCameraArr.empty());
    p->StartRecord();
    EXPECT_FALSE(recorder_->IsRecording());
    EXPECT_EQ(log.Count(LogLevel::Error, "record camera is null"), 1);
}

TEST_F(ScenarioPlayerTest, DisabledPlayerNoLongerHearsTheRecorder) {
    ScenarioPlayer* p = MakeScene();
    p->gameObject()->SetActive(false);
    recorder_->handleEndRecording.Invoke("/videos/late.mp4");
    EXPECT_TRUE(host.CallsOf("_switchFlashLights").empty());
    p->gameObject()->SetActive(true);
    recorder_->handleEndRecording.Invoke("/videos/again.mp4");
    // The single entry shows two things: the event sent while disabled was neither heard nor kept
    // for later, and enabling again subscribes once, since a doubled listener would report the
    // path twice.
    EXPECT_EQ(Texts("_switchFlashLights"), std::vector<std::string>{"/videos/again.mp4"});
}

}  // namespace
