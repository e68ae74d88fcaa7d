/*
 * Checks that a material keeps its own set of named values and finds its shader by name in the
 * process-wide ShaderRegistry. Both tests clear that registry first, because a registration left
 * by an earlier test could change what shader() returns and whether a warning is logged.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/assets/Material.h"
#include "platform/assets/Shader.h"

using namespace platform;

TEST(Material, PropertiesByNameAndIndependentCopies) {
    ShaderRegistry::Clear();
    ShaderRegistry::Register({"Tavemo/Hair", "vs", "fs", {"_Color"}});
    auto tex = std::make_shared<Texture2D>(2, 2);
    Material m("Tavemo/Hair");
    m.name = "Hair";
    m.SetFloat("_Outline", 0.66f);
    m.SetColor("_Color", glm::vec4(1, 0, 0, 1));
    m.SetVector("_Offset", {1, 2, 3, 4});
    m.SetMainTexture(tex);
    ASSERT_NE(m.shader(), nullptr);
    EXPECT_EQ(m.shader()->vertexSource, "vs");

    Material copy(m);
    // Both values are already set on the original, so storage shared between the two would show
    // below as green and 0 instead of red and 0.66.
    copy.SetColor("_Color", Color{0, 1, 0, 1});
    copy.SetFloat("_Outline", 0);
    EXPECT_EQ(m.color(), glm::vec4(1, 0, 0, 1));  // the original is untouched
    EXPECT_FLOAT_EQ(m.GetFloat("_Outline"), 0.66f);
    EXPECT_EQ(copy.name, "Hair");
    EXPECT_EQ(copy.mainTexture(), tex);  // textures are shared
    EXPECT_EQ(copy.GetVector("_Offset"), glm::vec4(1, 2, 3, 4));

    // Missing properties read as zero / null, and only set names count as present.
    EXPECT_FLOAT_EQ(m.GetFloat("_Nope"), 0);
    EXPECT_EQ(m.GetColor("_Nope"), glm::vec4(0));
    EXPECT_EQ(m.GetTexture("_Nope"), nullptr);
    EXPECT_TRUE(m.HasProperty("_Offset"));
    EXPECT_FALSE(m.HasProperty("_Nope"));
}

TEST(Material, UnknownShaderKeepsPropertiesAndLogsOnce) {
    ShaderRegistry::Clear();
    LogCapture log;
    Material a("Tavemo/Missing");
    a.SetFloat("_Outline", 0.2f);
    Material b("Tavemo/Missing");
    Material c(a);
    c.SetShaderName("Tavemo/Missing");
    // Two constructions by name, a copy and a repeated SetShaderName with the same name together
    // give one warning.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Tavemo/Missing"), 1);
    EXPECT_EQ(a.shaderName(), "Tavemo/Missing");
    EXPECT_EQ(a.shader(), nullptr);
    EXPECT_FLOAT_EQ(c.GetFloat("_Outline"), 0.2f);
    // Registering it later makes it found without a new warning; another unknown name warns on its own.
    ShaderRegistry::Register({"Tavemo/Missing", "", "", {}});
    EXPECT_NE(a.shader(), nullptr);
    Material d("Unlit/Other");
    // The capture has run since before the first material, so 2 is one warning for each of the two
    // unknown names.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Shader not found"), 2);
    ShaderRegistry::Clear();
}
