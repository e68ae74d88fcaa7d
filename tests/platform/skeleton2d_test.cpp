// The 2D skeletal player: what its files must hold, how its tracks set, queue, loop and complete, the pose
// the keys give, the quads it draws, and that a hidden player stands still.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/Resources.h"
#include "platform/anim2d/SkeletonAnimation2D.h"
#include "platform/assets/Renderers.h"
#include "tests/platform/EngineFixture.h"

using platform::anim2d::SkeletonAnimation2D;
using platform::anim2d::SkeletonData;
using nlohmann::json;

namespace {

// Two bones (the child one unit right of the root), one slot each; "in" moves the child 2 units up over
// 1 s, "loop" turns the root a quarter over 0.5 s and repeats.
json Skeleton() {
    // A translate key is time, x, y and a rotate key is time, degrees. Translate keys add to the
    // bone's setup place: the arm stands at x 1, so at 1 s of "in" it is at (1, 2). A bone may
    // name as parent just a bone listed before it.
    return {{"atlas", "fix"},
            {"pixelsPerUnit", 10},
            {"bones", {{{"name", "root"}}, {{"name", "arm"}, {"parent", "root"}, {"x", 1}}}},
            {"slots", {{{"name", "a"}, {"bone", "root"}, {"region", "r"}}, {{"name", "b"}, {"bone", "arm"}, {"region", "r"}}}},
            {"animations",
             {{"in", {{"duration", 1}, {"bones", {{"arm", {{"translate", {{0, 0, 0}, {1, 0, 2}}}}}}}}},
              {"loop", {{"duration", 0.5}, {"bones", {{"root", {{"rotate", {{0, 0}, {0.5, 90}}}}}}}}}}}};
}
// The pivot is a fraction of the region, here its bottom middle, and that point is laid on the
// bone. At 10 pixels a unit the region draws 1 by 2 units.
json Atlas() { return json::parse(R"({"image": "fix", "regions": {"r": {"x": 0, "y": 0, "w": 10, "h": 20, "pivot": [0.5, 0]}}})"); }

TEST(SkeletonFiles, BrokenFilesAreRefusedWithTheirReason) {
    std::string why;
    // The unchanged pair has to parse first; otherwise the cases below could be refused for a
    // fault they all share instead of the one each puts in.
    ASSERT_TRUE(SkeletonData::Parse(Skeleton().dump(), Atlas().dump(), &why)) << why;
    // One defect: change edits a fresh copy of the skeleton or the atlas, and reason is a piece of
    // text the refusal must contain.
    struct Case {
        const char* what;
        std::function<void(json& s, json& a)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"a parent that comes later", [](json& s, json&) { std::swap(s["bones"][0], s["bones"][1]); }, "not an earlier bone"},
        {"a slot on no bone", [](json& s, json&) { s["slots"][0]["bone"] = "leg"; }, "no bone leg"},
        {"a slot on no region", [](json& s, json&) { s["slots"][1]["region"] = "q"; }, "no region q"},
        {"keys out of order", [](json& s, json&) { s["animations"]["in"]["bones"]["arm"]["translate"] = {{1, 0, 0}, {0.5, 1, 1}}; }, "out of order"},
        {"a key of the wrong size", [](json& s, json&) { s["animations"]["loop"]["bones"]["root"]["rotate"] = {{0, 1, 2}}; }, "not 2 numbers"},
        {"a number that is text", [](json& s, json&) { s["bones"][1]["x"] = "NaN"; }, "not a finite number"},
        {"a timeline on no bone", [](json& s, json&) { s["animations"]["in"]["bones"]["tail"] = json::object(); }, "no bone tail"},
        {"two bones of one name", [](json& s, json&) { s["bones"][1]["name"] = "root"; s["bones"][1].erase("parent"); }, "two bones"},
        {"an empty region", [](json&, json& a) { a["regions"]["r"]["w"] = 0; }, "empty"},
        {"no bones", [](json& s, json&) { s["bones"] = json::array(); }, "no bones"},
        {"a zero scale of pixels", [](json& s, json&) { s["pixelsPerUnit"] = 0; }, "positive"},
    };
    for (const Case& c : cases) {
        // Fresh copies keep an earlier case's defect out of this one, and clearing why keeps an
        // earlier reason from satisfying the search.
        json s = Skeleton(), a = Atlas();
        c.change(s, a);
        why.clear();
        EXPECT_FALSE(SkeletonData::Parse(s.dump(), a.dump(), &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // 200 nested arrays are well-formed JSON, so the refusal must come from the limit on nesting,
    // and the reason has to say so.
    std::string deep(200, '[');
    EXPECT_FALSE(SkeletonData::Parse(deep + std::string(200, ']'), Atlas().dump(), &why));
    EXPECT_NE(why.find("deep"), std::string::npos) << why;
}

// Writes the skeleton, atlas and image to disk and brings up one player on them, so each test
// starts with a loaded skeleton and no track set. Tests then drive time by calling Step on the
// player, or by running engine frames.
class SkeletonPlayerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The three files share one stem: the player's path "Fix/fix" is looked up under the
        // install path's resources directory.
        const auto res = dir_ / "install" / "resources" / "Fix";
        std::filesystem::create_directories(res);
        std::ofstream(res / "fix.skel.json") << Skeleton().dump();
        std::ofstream(res / "fix.atlas.json") << Atlas().dump();
        // The image is larger than the 10 by 20 region, so texture coordinates that ignored the
        // region would show up as wrong.
        platform::Texture2D tex(16, 32);
        const auto png = tex.EncodeToPNG();
        std::ofstream(res / "fix.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        platform::App::SetInstallDataPath((dir_ / "install").string());
        object = platform::GameObject::Create("Backdrop");
        // Inactive while the component is added, so that skeletonPath is already set when
        // activation makes the player load its skeleton.
        object->SetActive(false);
        player = object->AddComponent<SkeletonAnimation2D>();
        player->skeletonPath = "Fix/fix";
        object->SetActive(true);
        // Records the name of each completed pass in order; a looping animation adds its name once
        // per pass.
        player->Complete.Subscribe([this](const std::string& n) { completed.push_back(n); });
    }
    platform::GameObject* object = nullptr;
    SkeletonAnimation2D* player = nullptr;
    std::vector<std::string> completed;
};

TEST_F(SkeletonPlayerTest, AQueuedLoopFollowsTheEntranceAndEveryPassCompletes) {
    ASSERT_TRUE(player->skeleton());
    ASSERT_TRUE(player->SetAnimation(0, "in", false));
    // The running entrance is not counted as queued, so one waiting loop gives 1. A delay of 0
    // starts it right at the entrance's end.
    ASSERT_TRUE(player->AddAnimation(0, "loop", true, 0));
    EXPECT_EQ(player->QueuedCount(0), 1u);
    player->Step(0.5f);
    EXPECT_EQ(player->GetCurrent(0)->animationName, "in");
    EXPECT_NEAR(player->pose()[1].y, 1.0f, 1e-5) << "half way up at half time";
    EXPECT_TRUE(completed.empty());
    // 0.5 + 0.6 = 1.1 s, which is 0.1 s past the end of the 1 s entrance.
    player->Step(0.6f);
    ASSERT_EQ(player->GetCurrent(0)->animationName, "loop");
    EXPECT_NEAR(player->GetCurrent(0)->time, 0.1f, 1e-5) << "the time past the entrance's end goes to the loop";
    EXPECT_EQ(completed, (std::vector<std::string>{"in"}));
    // The arm is back at its setup place one unit out, turned with the root by 18 degrees at 0.1 s.
    EXPECT_NEAR(player->pose()[1].y, std::sin(18 * 3.14159265f / 180), 1e-5);
    player->Step(1.0f);  // 0.1 -> 1.1: two ends of a 0.5 s loop
    EXPECT_EQ(completed, (std::vector<std::string>{"in", "loop", "loop"}));
    EXPECT_EQ(player->QueuedCount(0), 0u);
}

// The delay counts from the end of the current animation: 1 s of "in" plus 0.5 s puts the change
// at 1.5 s. The steps land at 1.2 s, before it, and 1.6 s, after it.
TEST_F(SkeletonPlayerTest, AQueueWithADelayWaitsPastTheEnd) {
    player->SetAnimation(0, "in", false);
    player->AddAnimation(0, "loop", true, 0.5f);
    player->Step(1.2f);
    EXPECT_EQ(player->GetCurrent(0)->animationName, "in") << "a one-shot holds its last pose until the delay is over";
    EXPECT_NEAR(player->pose()[1].y, 2.0f, 1e-5);
    player->Step(0.4f);
    EXPECT_EQ(player->GetCurrent(0)->animationName, "loop");
}

TEST_F(SkeletonPlayerTest, SetAnimationForgetsTheQueueAndUnknownNamesChangeNothing) {
    player->SetAnimation(0, "in", false);
    player->AddAnimation(0, "loop", true, 0);
    // Setting a track replaces what plays and drops what waits, so the loop queued above must not
    // start a second time later.
    player->SetAnimation(0, "loop", true);
    EXPECT_EQ(player->QueuedCount(0), 0u);
    // A name the skeleton lacks gives null and leaves the current track playing; a negative track
    // number is refused the same way.
    EXPECT_EQ(player->SetAnimation(0, "xuhuan", true), nullptr);
    EXPECT_EQ(player->AddAnimation(0, "xuhuan", true, 0), nullptr);
    EXPECT_EQ(player->GetCurrent(0)->animationName, "loop");
    EXPECT_EQ(player->SetAnimation(-1, "loop", true), nullptr);
}

TEST_F(SkeletonPlayerTest, PosesFollowTheParentsTurnAndTheQuadsFollowThePose) {
    player->SetAnimation(0, "loop", true);
    player->Step(0.25f);  // the root turned 45 degrees
    // The arm is one unit from the root, so a 45 degree turn puts it at (cos 45, sin 45), both the
    // root of one half, and it takes on the root's rotation.
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(player->pose()[1].x, s, 1e-5);
    EXPECT_NEAR(player->pose()[1].y, s, 1e-5);
    EXPECT_NEAR(player->pose()[1].rotation, 45, 1e-3);
    const auto& mesh = player->mesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertices.size(), 8u) << "one quad per slot";
    ASSERT_EQ(mesh->submeshes.size(), 1u);
    // Two quads of two triangles each, three indices a triangle: 2 * 2 * 3 = 12. Both slots use
    // the same atlas, so one submesh holds them.
    EXPECT_EQ(mesh->submeshes[0].size(), 12u);
    // The arm's quad: 1 by 2 units (10 by 20 pixels at 10 a unit), its bottom middle on the bone.
    const glm::vec3 bottomLeft = mesh->vertices[4], topLeft = mesh->vertices[7];
    // Measured as a length because the quad is turned by 45 degrees: its height no longer lies
    // along y.
    EXPECT_NEAR(glm::length(topLeft - bottomLeft), 2.0f, 1e-4);
    // Vertices 4 and 5 are the bottom corners of the second slot's quad; their middle is the
    // pivot, so its x must equal the bone's.
    EXPECT_NEAR((bottomLeft.x + mesh->vertices[5].x) / 2, s, 1e-4);
    // The region is the image's left 10 of 16 columns, all its rows (v = 0 is the bottom row).
    EXPECT_NEAR(mesh->uv[5].x, 10.0f / 16, 1e-6);
    // Vertex 7 is a top corner, and the region begins at y 0, the image's top row, which is v = 1.
    EXPECT_NEAR(mesh->uv[7].y, 1.0f, 1e-6);
    // The test never added a renderer: the player adds its own and gives it the mesh and a
    // material on the atlas texture.
    auto* r = object->GetComponent<platform::MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sharedMesh, mesh);
    ASSERT_TRUE(r->sharedMaterial());
    EXPECT_EQ(r->sharedMaterial()->shaderName(), "Unlit/Transparent");
    EXPECT_EQ(r->sharedMaterial()->mainTexture(), player->skeleton()->atlasTexture);
}

TEST_F(SkeletonPlayerTest, AHiddenPlayerStandsStillAndAListenerMayChangeTheTrack) {
    player->SetAnimation(0, "in", false);
    // Here the engine's frames move the player, not direct Step calls: three frames of 1/30 s give
    // 0.1 s.
    platform::Engine::StepFrames(3);
    const float shown = player->GetCurrent(0)->time;
    EXPECT_NEAR(shown, 3.0f / 30, 1e-4);
    object->SetActive(false);
    platform::Engine::StepFrames(5);
    EXPECT_FLOAT_EQ(player->GetCurrent(0)->time, shown);
    object->SetActive(true);
    // This listener sets a track from inside the notification, while the player is still in Step.
    // It runs beside the fixture's own subscriber.
    player->Complete.Subscribe([this](const std::string& n) {
        if (n == "in") player->SetAnimation(0, "loop", true);
    });
    // 0.1 + 1.0 s passes the end of "in". Nothing is queued, so "loop" can come just from the
    // listener.
    player->Step(1.0f);
    EXPECT_EQ(player->GetCurrent(0)->animationName, "loop");
}

TEST_F(SkeletonPlayerTest, AMissingSkeletonShowsNothingAndRefusesTracks) {
    auto* other = platform::GameObject::Create("Other");
    other->SetActive(false);
    auto* p = other->AddComponent<SkeletonAnimation2D>();
    p->skeletonPath = "Fix/absent";
    // Activation looks for files that do not exist; the player must stay usable, with no skeleton,
    // no renderer and null for each track asked for.
    other->SetActive(true);
    EXPECT_FALSE(p->skeleton());
    EXPECT_EQ(p->SetAnimation(0, "in", false), nullptr);
    EXPECT_FALSE(other->GetComponent<platform::MeshRenderer>());
    // A whole frame with the empty player in the scene must pass without touching the absent
    // skeleton.
    platform::Engine::Step();
}

}  // namespace
