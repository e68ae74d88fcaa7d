#pragma once
// Shared by the render tests: a booted engine with the built-in shaders, the test figure turned into draw
// items, and image comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/assets/ImageCodec.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"

namespace rendertest {

using namespace platform;

// Node world matrices of a model at its rest pose, with optional extra local rotations (degrees about z).
inline std::vector<glm::mat4> WorldMatrices(const Model& m, const std::map<int, float>& bendZ = {}) {
    std::vector<glm::mat4> world(m.nodes.size(), glm::mat4(1));
    std::function<void(int, const glm::mat4&)> visit = [&](int i, const glm::mat4& parent) {
        const auto& n = m.nodes[i];
        glm::quat r = n.rotation;
        if (auto it = bendZ.find(i); it != bendZ.end()) r = r * glm::angleAxis(glm::radians(it->second), glm::vec3(0, 0, 1));
        world[i] = parent * glm::translate(glm::mat4(1), n.position) * glm::mat4_cast(r) * glm::scale(glm::mat4(1), n.scale);
        for (int c : n.children) visit(c, world[i]);
    };
    for (int r : m.roots) visit(r, glm::mat4(1));
    return world;
}

// The figure's skinned body as one draw item; `bend` rotates joint 1 about z.
inline DrawItem FigureItem(const Model& m, float bend = 0, float smile = 0) {
    const ModelSkin& skin = m.skins.at(0);
    std::map<int, float> bendZ;
    if (bend != 0) bendZ[skin.joints.at(1)] = bend;
    const auto world = WorldMatrices(m, bendZ);
    DrawItem item;
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].mesh >= 0) {
            item.mesh = m.meshes[m.nodes[i].mesh];
            for (int mi : m.nodes[i].materials) item.materials.push_back(mi >= 0 ? m.materials[mi] : nullptr);
        }
    for (size_t b = 0; b < skin.joints.size(); ++b)
        item.skinMatrices.push_back(world[skin.joints[b]] * item.mesh->bindposes[b]);
    item.blendShapeWeights = {smile};
    return item;
}

// A UV sphere (normals outwards), for shading and outline checks.
inline std::shared_ptr<Mesh> Sphere(float radius, int rings = 24, int segments = 32) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Sphere";
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float th = glm::pi<float>() * r / rings, ph = glm::two_pi<float>() * s / segments;
            const glm::vec3 n(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
            mesh->vertices.push_back(n * radius);
            mesh->normals.push_back(n);
            mesh->uv.emplace_back(static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings);
        }
    mesh->submeshes.resize(1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
            mesh->submeshes[0].insert(mesh->submeshes[0].end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    mesh->RecalculateBounds();
    return mesh;
}

// A w x h quad in the z = 0 plane, centred on the origin, facing +z.
inline std::shared_ptr<Mesh> Quad(float w, float h) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Quad";
    mesh->vertices = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}, {w / 2, h / 2, 0}};
    mesh->normals.assign(4, glm::vec3(0, 0, 1));
    mesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh->submeshes = {{0, 1, 2, 1, 3, 2}};
    mesh->RecalculateBounds();
    return mesh;
}

inline std::shared_ptr<Material> Mat(const std::string& shader, glm::vec4 color, float outline = -1) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_Color", color);
    if (outline >= 0) m->SetFloat("_Outline", outline);
    return m;
}

inline DrawItem Item(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, glm::mat4 model = glm::mat4(1), int layer = 0) {
    DrawItem d;
    d.mesh = std::move(mesh);
    d.materials = {std::move(mat)};
    d.model = model;
    d.layer = layer;
    return d;
}

// Mean absolute difference per channel value (0..255) of two equal-sized RGBA buffers; 255 when sizes differ.
inline double MeanDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}

// Pixel (x, y) of a bottom-up RGBA buffer of width w, y from the bottom.
inline Rgba8 At(const std::vector<uint8_t>& rgba, int w, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::SetInstallDataPath(TAVIMO_DATA_DIR);
        App::SetScreenSize(256, 256);
        Engine::Boot();
        ASSERT_GT(RegisterBuiltInShaders(), 10);
        ASSERT_TRUE(RenderDevice::Acquire()) << "no render device: " << RenderDevice::failureReason();
    }
    void TearDown() override {
        Graphics::ClearQueuedDraws();
        Engine::Shutdown();
        RenderTexture::ClearTemporaryPool();
        App::ResetFacts();
    }
    // A camera on a new object at `pos`, looking along -z (towards the origin from +z) by default.
    Camera* MakeCamera(glm::vec3 pos = {0, 2, 8}, float yaw = 180) {
        GameObject* go = GameObject::Create("Camera");
        go->transform().SetPosition({pos.x, pos.y, pos.z});
        go->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        Camera* cam = go->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = {1, 1, 1, 0};
        return cam;
    }
    // Renders `items` through `cam` into a new w x h target and reads it back bottom-up.
    std::vector<uint8_t> Shoot(Camera* cam, const std::vector<DrawItem>& items, int w = 128, int h = 128) {
        cam->targetTexture = std::make_shared<RenderTexture>(w, h, 24);
        for (const auto& i : items) Graphics::DrawMesh(i);
        EXPECT_TRUE(cam->Render());
        Graphics::ClearQueuedDraws();
        std::vector<uint8_t> px;
        EXPECT_TRUE(cam->targetTexture->ReadPixelsBottomUp(px));
        return px;
    }
};

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> out(rgba.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(rgba.data() + static_cast<size_t>(h - 1 - y) * w * 4, w * 4, out.data() + static_cast<size_t>(y) * w * 4);
    return out;
}

}  // namespace rendertest
