#pragma once
// The draw API under cameras and mesh renderers: plain data in, pixels out.
//
// A DrawItem is one mesh with one material per submesh. Static meshes are placed by `model`. Skinned meshes
// pass `skinMatrices` (one per bind pose: bone world matrix times bind pose) and are then placed by
// `model * sum(weight * skinMatrix)`; pass an identity `model` when the bones are in world space. Blend-shape
// weights are 0..100 per blend shape of the mesh (missing entries count as 0). Skinning and blend shapes run
// on the GPU.
//
// Materials bind by property name: every uniform of the shader whose name starts with "_" takes the
// material's value of that name (float, colour or vector, texture), else the shader's default. A material
// whose shader is unknown is drawn with a plain fallback (its "_Color" and "_MainTex") and the name is
// warned about once (ShaderRegistry::FindOrWarn). Transparent shaders draw after the opaque ones, far to
// near, alpha-blended (the alpha channel accumulates coverage, so a transparent background stays clean).
// Shaders flagged with an outline draw an inverted hull whose width follows "_Outline" (0: none).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/render/RenderTexture.h"

namespace platform {

struct DrawItem {
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;  // by submesh; a missing or null entry skips it
    glm::mat4 model{1};
    std::vector<glm::mat4> skinMatrices;               // empty: not skinned
    std::vector<float> blendShapeWeights;              // 0..100
    int layer = 0;                                     // 0..31, tested against the view's culling mask
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

struct RenderView {
    glm::mat4 view{1};         // world to eye (right-handed, looking down -z)
    glm::mat4 projection{1};
    // Normalised viewport rectangle, bottom-left origin; clipped to 0..1.
    glm::vec4 rect{0, 0, 1, 1};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;  // Skybox clears like SolidColor
    glm::vec4 background{0, 0, 0, 0};
    uint32_t cullingMask = 0xFFFFFFFFu;
    glm::vec3 lightDirection{0.35f, 0.6f, 0.72f};  // world direction towards the light
};

struct RenderStats {
    int draws = 0;          // submesh passes issued in the last Render (outline passes included)
    int culled = 0;         // items skipped by the culling mask in the last Render
    uint64_t meshUploads = 0;
    uint64_t textureUploads = 0;
};

// Per-shader drawing state, from the built-in shader list (a shader registered by others gets the defaults).
struct ShaderRenderState {
    bool transparent = false;  // blended, no depth writes, drawn after opaque
    bool outline = false;      // draws the inverted-hull outline pass
    bool cullBack = false;     // main pass culls back faces
    bool blit = false;         // a full-screen pass (copy and image effects), not for meshes
    // Defaults of properties a material may lack: floats, vectors/colours, and textures ("white", "black",
    // "clear", "bump").
    std::vector<std::pair<std::string, float>> floatDefaults;
    std::vector<std::pair<std::string, glm::vec4>> vectorDefaults;
    std::vector<std::pair<std::string, std::string>> textureDefaults;
};

class GpuRenderer {
public:
    // Renders `items` into `target` (null: the screen). False, drawing nothing, without a device.
    static bool Render(const RenderView& view, RenderTexture* target, std::span<const DrawItem> items);

    // Copies `source` into `destination` (null: the screen) through `material` (null: a plain copy), the
    // source bound as "_MainTex". Source and destination may be the same target.
    static bool Blit(const RenderTexture& source, RenderTexture* destination, const Material* material = nullptr);

    static void SetShaderState(const std::string& shaderName, ShaderRenderState state);
    static ShaderRenderState shaderState(const std::string& shaderName);

    static RenderStats stats();
    // Frees every GPU object the renderer made for meshes, textures and programs (tests).
    static void ReleaseAll();
};

// Reads resources/shaders/shaders.json under the install data folder and registers every listed shader
// (sources, properties, drawing state). Returns how many were registered; logs and returns 0 when the list
// is missing or broken.
int RegisterBuiltInShaders();

}  // namespace platform
