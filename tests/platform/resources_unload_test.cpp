// Low memory: cached built-in templates that nothing else holds are forgotten; held ones stay the same.
#include "platform/EngineFixture.h"

#include <fstream>

#include "platform/Resources.h"

namespace {

using namespace platform;

// Uses the fixture's scratch directory as the install path, so templates load from small JSON
// files the test writes itself.
class ResourcesUnloadTest : public EngineTest {};

TEST_F(ResourcesUnloadTest, UnloadUnusedAssetsForgetsOnlyWhatNobodyHolds) {
    const auto resources = dir_ / "install" / "resources";
    std::filesystem::create_directories(resources);
    for (const char* name : {"Held", "Dropped"})
        std::ofstream(resources / (std::string(name) + ".json")) << R"({"objects": [{"name": ")" << name << R"("}]})";
    App::SetInstallDataPath((dir_ / "install").string());
    auto held = Resources::LoadTemplate("Held");
    ASSERT_TRUE(held);
    // The returned shared pointer is a temporary that dies with this statement; a weak pointer
    // watches the template without keeping it alive.
    std::weak_ptr<GameObject> dropped = Resources::LoadTemplate("Dropped");
    ASSERT_FALSE(dropped.expired()) << "kept by the cache";
    // Two templates are cached; held still owns one, so just the other counts. The second sweep
    // below finds nothing left and returns 0.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(Resources::LoadTemplate("Held"), held);
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 0);
}

}  // namespace
