// The AR scenes' sample content: scenario packs named as their files, built-in scenarios by sex, the music
// each carries, and the camera images and microphone WAV of the stand-ins.
#include "content/ContentData.h"

#include <algorithm>
#include <set>

#include "platform/Resources.h"
#include "platform/ar/ArTimeline.h"
#include "platform/assets/ImageCodec.h"
#include "platform/audio/WavDecoder.h"
#include "platform/physics/Physics.h"
#include "tests/platform/EngineFixture.h"

namespace {

using namespace content_test;

// What a scenario template must hold for the AR player: a Scenario on the root whose slot 0 mounts on a node
// of the template and names a body clip and one eye clip per eye shape; an audio source on the root with a
// music clip. `hasAsset(name, type)` says whether the named asset is there.
void ExpectArScenario(const platform::Model& m, const std::string& name,
                      const std::function<bool(const std::string&, const std::string&)>& hasAsset, int eyeShapes) {
    ASSERT_EQ(m.roots.size(), 1u) << name;
    const int root = m.roots[0];
    EXPECT_EQ(m.nodes[root].name, name) << "the template is named as its pack";
    Components comps(m);
    const auto scenario = comps.On(root, "Scenario");
    ASSERT_EQ(scenario.size(), 1u) << name;
    EXPECT_TRUE(comps.On(root, "GifScenario").empty()) << name;
    const json fields = Components::Fields(scenario[0]);
    ASSERT_TRUE(fields.contains("animations") && fields["animations"].is_array() && !fields["animations"].empty()) << name;
    const json& slot = fields["animations"][0];
    const int parent = comps.NodeOf(slot.value("parent", json()));
    ASSERT_GE(parent, 0) << name << ": animations[0].parent";
    EXPECT_NE(parent, root) << name << ": the avatar mounts on a node of its own";
    EXPECT_TRUE(hasAsset(slot["bodyClip"].value("asset", ""), "AnimationClip")) << name << " body clip " << slot["bodyClip"].dump();
    ASSERT_EQ(int(slot["eyeAnimations"].size()), eyeShapes) << name;
    for (const json& e : slot["eyeAnimations"]) EXPECT_TRUE(hasAsset(e.value("asset", ""), "AnimationClip")) << name << " " << e.dump();
    // The props the scenario's own player turns: its player and its clip.
    const int player = comps.NodeOf(fields.value("animationPlayer", json()));
    EXPECT_EQ(player, root) << name;
    EXPECT_FALSE(m.animations.empty()) << name;
    int props = 0;
    for (const auto& n : m.nodes) props += n.mesh >= 0;
    EXPECT_GE(props, 2) << name << ": a floor and props";
    for (const auto& mat : m.materials) EXPECT_TRUE(mat->HasProperty("_Outline")) << name << " " << mat->name << ": outlines follow the anchor";

    const auto audio = comps.On(root, "AudioSource");
    ASSERT_EQ(audio.size(), 1u) << name;
    const json af = Components::Fields(audio[0]);
    EXPECT_TRUE(af.value("loop", false)) << name;
    EXPECT_TRUE(hasAsset(af["clip"].value("asset", ""), "AudioClip")) << name << " music " << af.dump();
}

int EyeShapes() {
    // Eye clips exist for every eye-shape index the catalogue uses (the GIF packs follow the same rule).
    int n = 0;
    while (fs::exists(ResourcesDir() / "ARScenario" / ("FemaleArRs_eye" + std::to_string(n) + ".glb"))) ++n;
    return n;
}

void ExpectMusic(const std::vector<uint8_t>& wav, float seconds, const std::string& what) {
    platform::DecodedAudio a;
    std::string why;
    ASSERT_TRUE(platform::DecodeWav(wav.data(), wav.size(), a, why)) << what << ": " << why;
    EXPECT_EQ(a.sampleRate, 44100) << what;
    EXPECT_EQ(a.channels, 2) << what;
    EXPECT_NEAR(a.frames() / double(a.sampleRate), seconds, 0.01) << what << ": the tune lasts one loop of the body clip";
    float peak = 0;
    for (float s : a.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1f) << what << ": a tune, not silence";
    EXPECT_LT(std::abs(a.samples.back()), 0.01f) << what << ": it ends quiet, so the loop restarts without a click";
}

TEST(ArContent, ScenarioPacksAreNamedAsTheirFilesAndCarryMusic) {
    const fs::path ar = ContentDir() / "ar";
    std::set<std::string> seen;
    for (const char* sex : {"female", "male"}) {
        ASSERT_TRUE(fs::is_directory(ar / sex)) << sex;
        for (const auto& e : fs::directory_iterator(ar / sex)) {
            const std::string file = e.path().filename().string();
            Pack pack = Pack::Open(e.path());
            ASSERT_TRUE(pack.ok()) << file << ": " << pack.error;
            EXPECT_EQ(pack.MainName(), file) << "the player loads the asset named as the path's last segment";
            EXPECT_EQ(pack.MainType(), "GameObject") << file;
            platform::Model m;
            std::string why;
            ASSERT_TRUE(pack.Model(file, m, &why)) << file << ": " << why;
            ExpectArScenario(m, file, [&](const std::string& name, const std::string& type) {
                const json* entry = pack.Entry(name);
                return entry && entry->value("type", "") == type;
            }, EyeShapes());
            // The music is as long as the body clip, so the two loop together.
            platform::Model body;
            ASSERT_TRUE(pack.Model(file + "_body", body, &why)) << why;
            ASSERT_FALSE(body.animations.empty());
            ExpectMusic(pack.Bytes(file + "_music"), body.animations[0]->length, file);
            seen.insert(file);
        }
    }
    EXPECT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.count("ar_female_dance") && seen.count("ar_male_dance"));
}

TEST(ArContent, BuiltInScenariosOfEachSex) {
    for (const char* name : {"FemaleArRs", "MaleArRs"}) {
        const fs::path dir = ResourcesDir() / "ARScenario";
        platform::Model m;
        std::string why;
        ASSERT_TRUE(LoadGlb(ReadAll(dir / (std::string(name) + ".glb")), m, &why)) << name << ": " << why;
        ExpectArScenario(m, name, [&](const std::string& path, const std::string& type) {
            if (path.rfind("ARScenario/", 0) != 0) return false;
            return fs::exists(ResourcesDir() / (path + (type == "AudioClip" ? ".wav" : ".glb")));
        }, EyeShapes());
        platform::Model body;
        ASSERT_TRUE(LoadGlb(ReadAll(dir / (std::string(name) + "_body.glb")), body, &why)) << why;
        ExpectMusic(ReadAll(dir / (std::string(name) + "_music.wav")), body.animations.at(0)->length, name);
    }
}

// The two-avatar lens: one pack per side and sex, named l_<sex>_<lens> and r_<sex>_<lens> after the lens's
// folder, and the four built-in templates that stand in when the host names no lens.
TEST(ArContent, DoubleLensPacksOfEachSideAndSexAndTheirBuiltIns) {
    const std::string lens = "st_double_propose_001";
    const fs::path folder = ContentDir() / "lens" / lens;
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files.insert(e.path().filename().string());
    const std::set<std::string> expected = {"l_female_" + lens, "l_male_" + lens, "r_female_" + lens, "r_male_" + lens};
    EXPECT_EQ(files, expected);
    for (const std::string& file : expected) {
        SCOPED_TRACE(file);
        Pack pack = Pack::Open(folder / file);
        ASSERT_TRUE(pack.ok()) << pack.error;
        EXPECT_EQ(pack.MainName(), file);
        platform::Model m;
        std::string why;
        ASSERT_TRUE(pack.Model(file, m, &why)) << why;
        ExpectArScenario(m, file, [&](const std::string& name, const std::string& type) {
            const json* entry = pack.Entry(name);
            return entry && entry->value("type", "") == type;
        }, EyeShapes());
        platform::Model body;
        ASSERT_TRUE(pack.Model(file + "_body", body, &why)) << why;
        ExpectMusic(pack.Bytes(file + "_music"), body.animations.at(0)->length, file);
    }
    for (const char* name : {"L_FemaleArRs", "L_MaleArRs", "R_FemaleArRs", "R_MaleArRs"}) {
        SCOPED_TRACE(name);
        platform::Model m;
        std::string why;
        ASSERT_TRUE(LoadGlb(ReadAll(ResourcesDir() / "ARScenario" / (std::string(name) + ".glb")), m, &why)) << why;
        ExpectArScenario(m, name, [&](const std::string& path, const std::string& type) {
            if (path.rfind("ARScenario/", 0) != 0) return false;
            return fs::exists(ResourcesDir() / (path + (type == "AudioClip" ? ".wav" : ".glb")));
        }, EyeShapes());
    }
}

TEST(ArContent, CameraImagesShowARoomThatDriftsFromFrameToFrame) {
    const fs::path dir = ContentDir() / "ar" / "camera";
    std::vector<platform::DecodedImage> frames;
    for (int i = 0; fs::exists(dir / (std::to_string(i) + ".png")); ++i) {
        const auto bytes = ReadAll(dir / (std::to_string(i) + ".png"));
        platform::DecodedImage img;
        ASSERT_TRUE(platform::DecodeImage(std::span(bytes.data(), bytes.size()), img)) << i;
        frames.push_back(std::move(img));
    }
    ASSERT_GE(frames.size(), 3u) << "a few frames, named 0.png, 1.png ...";
    for (const auto& f : frames) {
        EXPECT_EQ(f.width, frames[0].width);
        EXPECT_EQ(f.height, frames[0].height);
        EXPECT_GT(f.height, f.width) << "a phone held upright";
        // The lower part is the wooden floor: brown, red above green above blue.
        int floor = 0, total = 0;
        for (int y = f.height * 3 / 4; y < f.height; ++y)
            for (int x = 0; x < f.width / 8; ++x) {
                const uint8_t* p = &f.rgba[size_t(y * f.width + x) * 4];
                floor += p[0] > p[1] && p[1] > p[2] && p[0] > 120;
                ++total;
            }
        EXPECT_GT(floor, total * 3 / 4);
    }
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i].rgba, frames[i - 1].rgba) << "frame " << i << " moves";
}

TEST(ArContent, TrackingTimelineIsTrackedThenLostThenTrackedOverTheCameraImages) {
    std::string why;
    const auto t = platform::ar::ArTimeline::Load((ContentDir() / "ar" / "tracking.json").string(), why);
    ASSERT_TRUE(t) << why;
    ASSERT_EQ(t->phases().size(), 3u);
    EXPECT_TRUE(t->TrackedAt(0.5));
    EXPECT_FALSE(t->TrackedAt(t->phases()[1].at + 0.1));
    EXPECT_TRUE(t->TrackedAt(t->phases()[2].at + 0.1));
    EXPECT_GE(t->phases()[1].at, 2.0) << "long enough tracked for the avatar to be made and seen";
    EXPECT_GE(t->phases()[2].at - t->phases()[1].at, 1.0) << "lost long enough to be seen";
    EXPECT_GE(t->imageFrameCount(), 3);
    EXPECT_TRUE(fs::exists(t->ImageFramePath(0)));
    // The phone looks at the avatar at the origin: in front of it, above the ground, facing -z.
    const auto pose = t->PoseAt(0);
    EXPECT_GT(pose.position.z, 1.0f);
    EXPECT_GT(pose.position.y, 0.5f);
    const platform::Vector3 forward = pose.rotation * platform::Vector3{0, 0, 1};
    EXPECT_LT(forward.z, -0.9f);
    EXPECT_LT(forward.y, 0.0f) << "slightly downwards";
}

TEST(ArContent, MicrophoneWavIsAVoiceLikeTone) {
    const auto wav = ReadAll(ContentDir() / "ar" / "microphone.wav");
    platform::DecodedAudio a;
    std::string why;
    ASSERT_TRUE(platform::DecodeWav(wav.data(), wav.size(), a, why)) << why;
    EXPECT_EQ(a.channels, 1);
    EXPECT_GE(a.frames(), a.sampleRate * 2) << "long enough to loop under a recording";
    double energy = 0;
    for (float s : a.samples) energy += double(s) * s;
    EXPECT_GT(std::sqrt(energy / a.samples.size()), 0.05) << "not silence";
}

// The gesture kit picks the own avatar by a ray against colliders: the spawner's templates carry one on
// their centre object, round the whole figure.
class ArAvatarCollider : public EngineTest {};

TEST_F(ArAvatarCollider, RaysAtTheFigureHitItsCentreObject) {
    platform::App::SetInstallDataPath(DataDir().string());
    platform::Resources::ClearCache();
    for (const char* name : {"Characters/FemaleCharacter", "Characters/MaleCharacter"}) {
        auto t = platform::Resources::LoadTemplate(name);
        ASSERT_TRUE(t) << name;
        platform::GameObject* avatar = platform::Instantiate(t.get());
        struct Case {
            platform::Vector3 origin, direction;
            bool hits;
        };
        const Case cases[] = {
            {{0, 0.2f, 3}, {0, 0, -1}, true},    // legs
            {{0, 0.7f, 3}, {0, 0, -1}, true},    // chest
            {{0, 1.1f, 3}, {0, 0, -1}, true},    // head
            {{3, 0.6f, 0}, {-1, 0, 0}, true},    // from the side
            {{0.6f, 0.6f, 3}, {0, 0, -1}, false},  // beside the figure
            {{0, 1.6f, 3}, {0, 0, -1}, false},   // above it
        };
        for (const Case& c : cases) {
            platform::RaycastHit hit;
            const bool hits = platform::Physics::Raycast({c.origin, c.direction}, hit);
            EXPECT_EQ(hits, c.hits) << name << " from " << c.origin.x << "," << c.origin.y << "," << c.origin.z;
            if (hits) {
                EXPECT_EQ(hit.gameObject()->name(), "CharacterCenter") << name;
            }
        }
        platform::DestroyImmediate(avatar);
    }
    platform::Resources::ClearCache();
}

}  // namespace
