// tavimo_content_preview: draws a GLB template (an avatar, a part, a scenario) in its rest pose into a PNG,
// flat-shaded with its materials' colours and main textures, so a content author can check the look
// without the app.
//
//   tavimo_content_preview <template.glb> <out.png> [yaw degrees] [size] [part.glb | -NodeName ...]
//
// Extra GLB files (parts, which share the avatar's rest space) are drawn over the template; "-Name" hides
// the template's node of that name (to try a part in place of the template's own).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/assets/Gltf.h"
#include "platform/assets/ImageCodec.h"

using platform::Model;

namespace {

// Picks the nearest texel, without filtering. A missing or empty texture counts as opaque white,
// which leaves the base colour unchanged when multiplied.
glm::vec4 Sample(const platform::Texture2D* t, glm::vec2 uv) {
    if (!t || t->width() == 0) return glm::vec4(1);
    // Keeps the fractional part so that coordinates repeat: -0.25 becomes 0.75, or column 192 of
    // 256. The clamp catches a fraction that rounds up to the full width.
    const int x = std::clamp(static_cast<int>((uv.x - std::floor(uv.x)) * t->width()), 0, t->width() - 1);
    const int y = std::clamp(static_cast<int>((uv.y - std::floor(uv.y)) * t->height()), 0, t->height() - 1);
    const auto p = t->GetPixel(x, y);
    return glm::vec4(p.r, p.g, p.b, p.a) / 255.0f;
}

// A node counts as hidden when a component whose type contains "Renderer" has enabled set to
// false. Nodes without a component list are drawn.
bool RendererEnabled(const platform::ModelNode& n) {
    if (!n.components.is_array()) return true;
    for (const auto& c : n.components)
        if (c.value("type", "").find("Renderer") != std::string::npos && c.contains("enabled") && !c["enabled"].get<bool>()) return false;
    return true;
}

}  // namespace

// Draws triangles in software into one colour and one depth buffer that all files share, so parts
// and template hide each other correctly. Returns 2 for missing arguments and 1 when a file cannot
// be imported or the picture cannot be written.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavimo_content_preview <template.glb> <out.png> [yaw] [size]\n");
        return 2;
    }
    const float yaw = argc > 3 ? std::stof(argv[3]) : 0;
    const int size = argc > 4 ? std::stoi(argv[4]) : 512;
    std::vector<std::string> files = {argv[1]}, hidden;
    // Arguments are positional, so yaw and size must both be given before any extra file or hidden
    // name.
    for (int i = 5; i < argc; ++i) {
        // Hidden names are compared with the nodes of each loaded file, not just the template's.
        if (argv[i][0] == '-') hidden.push_back(argv[i] + 1);
        else files.push_back(argv[i]);
    }
    // Yaw turns the figure, normals included, while the light stays fixed relative to the viewer.
    const glm::mat4 view = glm::rotate(glm::mat4(1), glm::radians(yaw), glm::vec3(0, 1, 0));
    const glm::vec3 light = glm::normalize(glm::vec3(-0.4f, 0.7f, 1.0f));
    // The visible window is 1.2 by 1.2 units without perspective, so a square picture keeps
    // proportions. At size 512, y = 0 lands near row 491.
    const float x0 = -0.6f, x1 = 0.6f, y0 = -0.05f, y1 = 1.15f;
    // Larger z is nearer to the viewer, so the buffer starts far behind everything.
    std::vector<float> depth(size_t(size) * size, -1e9f);
    std::vector<glm::vec4> colour(size_t(size) * size, glm::vec4(0.93f, 0.95f, 0.98f, 1));
    for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened leaves this empty, so the import call below has to report it.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Model m;
    std::string why;
    if (!platform::ImportGlb(bytes, m, &why)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
        return 1;
    }
    std::vector<glm::mat4> world(m.nodes.size());
    for (size_t i = 0; i < m.nodes.size(); ++i) {  // parents come before children in an imported model
        const auto& n = m.nodes[i];
        const glm::mat4 local = glm::translate(glm::mat4(1), n.position) * glm::mat4_cast(n.rotation) * glm::scale(glm::mat4(1), n.scale);
        world[i] = n.parent < 0 ? local : world[n.parent] * local;
    }
    for (size_t ni = 0; ni < m.nodes.size(); ++ni) {
        const auto& n = m.nodes[ni];
        if (n.mesh < 0 || !RendererEnabled(n) || std::find(hidden.begin(), hidden.end(), n.name) != hidden.end()) continue;
        const auto& mesh = *m.meshes[n.mesh];
        std::vector<glm::vec3> pos(mesh.vertices.size()), nor(mesh.vertices.size());
        for (size_t v = 0; v < mesh.vertices.size(); ++v) {
            glm::mat4 skin(0);
            // Skinned vertices follow their joints and ignore the mesh node's own transform. Bones
            // under a zero-scaled node therefore pull the whole mesh into one point.
            if (n.skin >= 0 && !mesh.boneWeights.empty()) {
                const auto& bw = mesh.boneWeights[v];
                for (int k = 0; k < 4; ++k)
                    if (bw.weight[k] > 0) skin += bw.weight[k] * (world[m.skins[n.skin].joints[bw.boneIndex[k]]] * mesh.bindposes[bw.boneIndex[k]]);
            } else {
                skin = world[ni];
            }
            pos[v] = glm::vec3(view * skin * glm::vec4(mesh.vertices[v], 1));
            // The 0 as fourth component keeps translation out of the normals. A mesh without
            // normals is lit as if it faced +z before being turned.
            nor[v] = glm::normalize(glm::vec3(view * skin * glm::vec4(mesh.normals.empty() ? glm::vec3(0, 0, 1) : mesh.normals[v], 0)));
        }
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            // Submeshes beyond the material list are drawn in white, without a material.
            const int mi = s < static_cast<int>(n.materials.size()) ? n.materials[s] : -1;
            const platform::Material* mat = mi >= 0 ? m.materials[mi].get() : nullptr;
            const std::string shader = mat ? mat->shaderName() : "";
            const glm::vec4 base = mat && mat->HasProperty("_Color") ? mat->color() : glm::vec4(1);
            const auto& tri = mesh.submeshes[s];
            for (size_t t = 0; t + 2 < tri.size(); t += 3) {
                glm::vec3 p[3];
                glm::vec2 sp[3];
                for (int k = 0; k < 3; ++k) {
                    p[k] = pos[tri[t + k]];
                    // Row 0 is the top of the picture, so y is flipped.
                    sp[k] = {(p[k].x - x0) / (x1 - x0) * size, (y1 - p[k].y) / (y1 - y0) * size};
                }
                // Twice the signed area. The sign cancels out in the weights below, so triangles
                // of either winding are drawn.
                const float area = (sp[1].x - sp[0].x) * (sp[2].y - sp[0].y) - (sp[2].x - sp[0].x) * (sp[1].y - sp[0].y);
                // Skips triangles seen edge-on or collapsed to a point, which would otherwise
                // cause a division by zero.
                if (std::abs(area) < 1e-9f) continue;
                // Limits the box to the picture; a triangle fully outside gives an empty range.
                const int minX = std::max(0, (int)std::floor(std::min({sp[0].x, sp[1].x, sp[2].x})));
                const int maxX = std::min(size - 1, (int)std::ceil(std::max({sp[0].x, sp[1].x, sp[2].x})));
                const int minY = std::max(0, (int)std::floor(std::min({sp[0].y, sp[1].y, sp[2].y})));
                const int maxY = std::min(size - 1, (int)std::ceil(std::max({sp[0].y, sp[1].y, sp[2].y})));
                for (int y = minY; y <= maxY; ++y)
                    for (int x = minX; x <= maxX; ++x) {
                        const glm::vec2 q(x + 0.5f, y + 0.5f);
                        // Each weight is the share of the area opposite its corner. The three add
                        // up to 1, and a negative one means that the pixel centre lies outside.
                        const float w0 = ((sp[1].x - q.x) * (sp[2].y - q.y) - (sp[2].x - q.x) * (sp[1].y - q.y)) / area;
                        const float w1 = ((sp[2].x - q.x) * (sp[0].y - q.y) - (sp[0].x - q.x) * (sp[2].y - q.y)) / area;
                        const float w2 = 1 - w0 - w1;
                        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                        const float z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
                        const size_t idx = size_t(y) * size + x;
                        // At equal depth the earlier surface stays, so drawing order decides ties.
                        if (z <= depth[idx]) continue;
                        const glm::vec2 uv = mesh.uv.empty() ? glm::vec2(0)
                                                             : w0 * mesh.uv[tri[t]] + w1 * mesh.uv[tri[t + 1]] + w2 * mesh.uv[tri[t + 2]];
                        const glm::vec3 nn = glm::normalize(w0 * nor[tri[t]] + w1 * nor[tri[t + 1]] + w2 * nor[tri[t + 2]]);
                        glm::vec4 c = base * (mat ? Sample(mat->mainTexture().get(), uv) : glm::vec4(1));
                        // The mouth and beard textures act as masks: only their alpha counts and
                        // the colour comes from the material. The beard is laid over the mouth.
                        if (shader == "Tavemo/Head") {
                            const glm::vec4 mouth = Sample(mat->GetTexture("_Mouth").get(), uv);
                            const glm::vec4 beard = Sample(mat->GetTexture("_Beard").get(), uv);
                            c = glm::mix(c, mat->GetColor("_MouthColor"), mouth.a);
                            c = glm::mix(c, mat->GetColor("_BeardColor"), beard.a);
                        }
                        // Eye makeup, by contrast, brings its own colour and is blended by its own
                        // alpha.
                        if (shader == "Tavemo/Eye") c = glm::mix(c, Sample(mat->GetTexture("_EyeMakeup").get(), uv), Sample(mat->GetTexture("_EyeMakeup").get(), uv).a);
                        if (c.a < 0.05f) continue;
                        // Unlit shaders show the plain colour. Others range from 0.6 when turned
                        // away from the light to 1.0 when facing it.
                        const float lit = shader.rfind("Unlit/", 0) == 0 ? 1.0f : 0.6f + 0.4f * std::max(0.0f, glm::dot(nn, light));
                        const glm::vec3 rgb = glm::vec3(c) * lit;
                        // Blends over whatever has been drawn so far, so the result for
                        // translucent surfaces depends on node and file order.
                        colour[idx] = glm::vec4(glm::mix(glm::vec3(colour[idx]), rgb, std::min(1.0f, c.a)), 1);
                        // Mostly transparent pixels leave the depth alone, so later surfaces
                        // behind them can still be drawn. A shadow with alpha 0.18 tints the
                        // picture but hides nothing.
                        if (c.a > 0.5f) depth[idx] = z;
                    }
            }
        }
    }
    }
    std::vector<uint8_t> rgba(colour.size() * 4);
    // Channels are clamped before the conversion and then cut off, not rounded: 0.93 becomes 237.
    for (size_t i = 0; i < colour.size(); ++i)
        for (int k = 0; k < 4; ++k) rgba[i * 4 + k] = static_cast<uint8_t>(std::clamp(colour[i][k], 0.0f, 1.0f) * 255);
    const auto png = platform::EncodePng(rgba, size, size);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open or write leaves the stream in a failed state, which becomes exit code 1.
    return out ? 0 : 1;
}
