#include "platform/render/Camera.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Engine.h"
#include "platform/TypeRegistry.h"
#include "platform/render/PostProcessing.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/SceneDraws.h"
#include "platform/render/UiDraws.h"

namespace platform {

namespace {
struct SceneDraw {
    std::vector<Camera*> cameras;  // enabled, in enable order
    std::vector<std::pair<int, Graphics::DrawCollector>> collectors;
    int nextCollector = 1;
    std::vector<DrawItem> queued;
    int hook = 0;
};
SceneDraw& D() {
    static SceneDraw d;
    return d;
}

glm::mat4 ToGlm(const Matrix4x4& m) {
    glm::mat4 g;
    std::memcpy(&g[0][0], m.m, sizeof m.m);
    return g;
}
}  // namespace

float Camera::aspect() const {
    const RenderTexture& t = targetTexture ? *targetTexture : RenderTexture::screen();
    const float w = std::clamp(rect.width, 0.0f, 1.0f) * t.width();
    const float h = std::clamp(rect.height, 0.0f, 1.0f) * t.height();
    return (w > 0 && h > 0) ? w / h : 1.0f;
}

RenderView Camera::BuildView() const {
    RenderView v;
    // The engine's camera space looks down +z; GL's down -z.
    v.view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * ToGlm(transform()->worldToLocalMatrix());
    const float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n * 1.001f);
    if (orthographic) {
        const float s = orthographicSize, a = aspect();
        v.projection = glm::ortho(-s * a, s * a, -s, s, n, f);
    } else {
        v.projection = glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect(), n, f);
    }
    v.rect = {rect.x, rect.y, rect.width, rect.height};
    v.clearFlags = clearFlags;
    v.background = {backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a};
    v.cullingMask = static_cast<uint32_t>(cullingMask);
    return v;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const RenderView v = BuildView();
    const glm::vec4 eye = v.view * glm::vec4(world.x, world.y, world.z, 1);
    const glm::vec4 clip = v.projection * eye;
    if (clip.w == 0) return {0, 0, -eye.z};
    return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, -eye.z};
}

bool Camera::Render() {
    if (IsDestroyed() || !gameObject()) return false;
    std::vector<DrawItem> items;
    for (auto& [id, collect] : D().collectors) collect(*this, items);
    items.insert(items.end(), D().queued.begin(), D().queued.end());
    if (!GpuRenderer::Render(BuildView(), targetTexture.get(), items)) return false;
    if (auto* post = GetComponent<PostProcessingBehaviour>(); post && post->enabled() && post->profile)
        post->Apply(targetTexture ? *targetTexture : RenderTexture::screen());
    DrawCanvases(this);
    if (!targetTexture && !OverlayDeferred()) DrawCanvases(nullptr);
    return true;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : D().cameras)
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::main() {
    for (Camera* c : D().cameras)
        if (c->isActiveAndEnabled() && c->gameObject()->tag() == "MainCamera") return c;
    return nullptr;
}

void Camera::OnEnable() {
    auto& d = D();
    if (std::find(d.cameras.begin(), d.cameras.end(), this) == d.cameras.end()) d.cameras.push_back(this);
    if (d.cameras.size() == 1) {
        if (d.hook) Engine::RemoveFrameHook(d.hook);
        d.hook = Engine::AddFrameHook(FramePhase::Render, [] { Graphics::RenderScreenCameras(); });
    }
}

void Camera::OnDisable() {
    auto& d = D();
    d.cameras.erase(std::remove(d.cameras.begin(), d.cameras.end(), this), d.cameras.end());
    if (d.cameras.empty() && d.hook) {
        Engine::RemoveFrameHook(d.hook);
        d.hook = 0;
        d.queued.clear();
    }
}

int Graphics::AddDrawCollector(DrawCollector collector) {
    auto& d = D();
    d.collectors.emplace_back(d.nextCollector, std::move(collector));
    return d.nextCollector++;
}

void Graphics::RemoveDrawCollector(int id) {
    auto& c = D().collectors;
    c.erase(std::remove_if(c.begin(), c.end(), [id](auto& e) { return e.first == id; }), c.end());
}

void Graphics::DrawMesh(DrawItem item) { D().queued.push_back(std::move(item)); }
void Graphics::ClearQueuedDraws() { D().queued.clear(); }

bool Graphics::Blit(const RenderTexture& source, RenderTexture* destination, const Material* material) {
    return GpuRenderer::Blit(source, destination, material);
}

void Graphics::RenderScreenCameras() {
    if (RenderDevice::Acquire()) {
        // The overlay canvases go over the last screen camera once, not once per camera.
        bool any = false;
        SetOverlayDeferred(true);
        for (Camera* c : Camera::allCameras())
            if (!c->targetTexture) any = c->Render() || any;
        SetOverlayDeferred(false);
        if (any) DrawCanvases(nullptr);
    }
    D().queued.clear();
}

void RegisterRenderTypes() {
    EnumNames<CameraClearFlags>::Table() = {{"Skybox", CameraClearFlags::Skybox},
                                            {"SolidColor", CameraClearFlags::SolidColor},
                                            {"Depth", CameraClearFlags::Depth},
                                            {"Nothing", CameraClearFlags::Nothing}};
    TypeRegistry::Register<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("rect", &Camera::rect)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("usePhysicalProperties", &Camera::usePhysicalProperties)
        .Field("targetTexture", &Camera::targetTexture);
    RegisterPostProcessingTypes();
    static const int sceneCollector = Graphics::AddDrawCollector(CollectSceneDraws);
    (void)sceneCollector;
    if (!ShaderRegistry::Find("Tavemo/Body")) RegisterBuiltInShaders();
}

}  // namespace platform
