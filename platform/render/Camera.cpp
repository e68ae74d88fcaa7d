/*
 * Turns camera settings into views, gathers draw items and renders them, and converts points
 * between world, viewport and screen. Enabled cameras, collectors and queued draws sit in one
 * shared state, reached through D(). The first enabled camera installs a render-phase hook, which
 * draws the screen cameras by depth and then empties the queue. A camera with a target texture is
 * left out of that pass and draws when its Render() is called.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/TypeRegistry.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/CameraFilters.h"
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
    // Id of the render-phase hook; 0 means none is installed.
    int hook = 0;
};
SceneDraw& D() {
    static SceneDraw d;
    return d;
}

// Copies the floats in memory order without transposing, so Matrix4x4 must keep glm's column-major
// layout.
glm::mat4 ToGlm(const Matrix4x4& m) {
    glm::mat4 g;
    std::memcpy(&g[0][0], m.m, sizeof m.m);
    return g;
}
}  // namespace

float Camera::aspect() const {
    const Rect px = pixelRect();
    return (px.width > 0 && px.height > 0) ? px.width / px.height : 1.0f;
}

RenderView Camera::BuildView() const {
    RenderView v;
    // The engine's camera space looks down +z; GL's down -z.
    v.view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * ToGlm(transform()->worldToLocalMatrix());
    // Keeps the near plane above zero and the far plane beyond it, since equal planes would divide
    // by zero in the projection. Near 0.3 with far 0.1 gives a far plane of about 0.3003.
    const float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n * 1.001f);
    if (orthographic) {
        // Size 5 at aspect 2 shows 20 units across and 10 up.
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
    // A point in a perspective camera's own plane has w 0 and cannot be projected, so only its
    // depth is returned. Behind the camera w is negative and x and y come out mirrored; callers
    // must check z.
    if (clip.w == 0) return {0, 0, -eye.z};
    return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, -eye.z};
}

// Only the width and height are clamped to 0..1; the offset is used as given. On a 1920 pixel wide
// target, x 0.5 and width 0.5 give pixels 960 to 1920. The screen counts as at least 1x1.
Rect Camera::pixelRect() const {
    const float w = targetTexture ? targetTexture->width() : std::max(1, App::screenWidth());
    const float h = targetTexture ? targetTexture->height() : std::max(1, App::screenHeight());
    return {rect.x * w, rect.y * h, std::clamp(rect.width, 0.0f, 1.0f) * w, std::clamp(rect.height, 0.0f, 1.0f) * h};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Rect px = pixelRect();
    const Vector3 v = WorldToViewportPoint(world);
    return {px.x + v.x * px.width, px.y + v.y * px.height, v.z};
}

namespace {
// A screen point as a point of the camera's own space at depth 1 (perspective) or at depth 0 (orthographic),
// so that the point at depth z is offset + z * (dir or forward).
struct CameraSpaceLine {
    Vector3 base, step;
};
// Maps the pixel to -1..1 across the camera's rectangle, then scales by the view's half extents.
// With a 90 degree field of view and aspect 2, pixel 1440 of 1920 gives nx 0.5 and a sideways step
// of 1 per unit of depth. The field of view clamp must match BuildView's, or picked points drift
// from the picture. An empty rectangle yields the centre line.
CameraSpaceLine ScreenLine(const Camera& cam, Vector3 screen) {
    const Rect px = cam.pixelRect();
    const float nx = px.width > 0 ? (screen.x - px.x) / px.width * 2 - 1 : 0;
    const float ny = px.height > 0 ? (screen.y - px.y) / px.height * 2 - 1 : 0;
    const float a = cam.aspect();
    if (cam.orthographic) return {{nx * cam.orthographicSize * a, ny * cam.orthographicSize, 0}, {0, 0, 1}};
    const float tanHalf = std::tan(glm::radians(std::clamp(cam.fieldOfView, 0.01f, 179.0f)) / 2);
    return {{0, 0, 0}, {nx * tanHalf * a, ny * tanHalf, 1}};
}
}  // namespace

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const CameraSpaceLine l = ScreenLine(*this, screen);
    return transform()->TransformPoint(l.base + l.step * screen.z);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    const CameraSpaceLine l = ScreenLine(*this, screen);
    const Matrix4x4 toWorld = transform()->localToWorldMatrix();
    // The same lower limit as in BuildView, so the ray starts on the near plane actually rendered.
    const float n = std::max(nearClipPlane, 1e-4f);
    return {toWorld.MultiplyPoint(l.base + l.step * n), toWorld.MultiplyVector(l.step).normalized()};
}

bool Camera::Render() {
    if (IsDestroyed() || !gameObject()) return false;
    std::vector<DrawItem> items;
    for (auto& [id, collect] : D().collectors) collect(*this, items);
    // Copied rather than moved, because the cameras that render later in the frame need the same
    // queue.
    items.insert(items.end(), D().queued.begin(), D().queued.end());
    // A failed render returns before post-processing, canvases and filters touch the target.
    if (!GpuRenderer::Render(BuildView(), targetTexture.get(), items)) return false;
    if (auto* post = GetComponent<PostProcessingBehaviour>(); post && post->enabled() && post->profile)
        post->Apply(targetTexture ? *targetTexture : RenderTexture::screen());
    // Drawn after post-processing, so its effects leave these canvases alone, and before the
    // filters, which do see them.
    DrawCanvases(this);
    CameraFilter::RunChain(*this, targetTexture ? *targetTexture : RenderTexture::screen());
    // A direct call draws the overlay itself. Within RenderScreenCameras this is deferred, so a
    // later camera cannot paint over it.
    if (!targetTexture && !OverlayDeferred()) DrawCanvases(nullptr);
    return true;
}

// Returns a separate list, so cameras enabled or disabled during rendering do not disturb a loop
// over it.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : D().cameras)
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

// Searches in enable order; depth plays no part.
Camera* Camera::main() {
    for (Camera* c : D().cameras)
        if (c->isActiveAndEnabled() && c->gameObject()->tag() == "MainCamera") return c;
    return nullptr;
}

void Camera::OnEnable() {
    auto& d = D();
    if (std::find(d.cameras.begin(), d.cameras.end(), this) == d.cameras.end()) d.cameras.push_back(this);
    // Also true when the sole camera is enabled twice, hence the removal of the old hook first;
    // two hooks would render the screen twice per frame.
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
        // With the hook gone nothing else empties the queue at the end of the frame, and old draws
        // would show up when a camera is next enabled.
        d.queued.clear();
    }
}

int Graphics::AddDrawCollector(DrawCollector collector) {
    auto& d = D();
    d.collectors.emplace_back(d.nextCollector, std::move(collector));
    // Ids start at 1 and are not reused, so a stale id cannot remove a newer collector.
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
        // Render() stands left of the ||, so later cameras still draw once any is true.
        for (Camera* c : Camera::allCameras())
            if (!c->targetTexture) any = c->Render() || any;
        SetOverlayDeferred(false);
        if (any) DrawCanvases(nullptr);
    }
    // Outside the device check: queued draws last one frame even when nothing could be rendered,
    // and do not pile up.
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
        .Field("targetTexture", &Camera::targetTexture)
        .Field("canvasArea", &Camera::canvasArea);
    RegisterPostProcessingTypes();
    RegisterCameraFilterTypes();
    // The static initialiser runs on the first call only; a second registration would draw the
    // scene's items twice.
    static const int sceneCollector = Graphics::AddDrawCollector(CollectSceneDraws);
    (void)sceneCollector;
    if (!ShaderRegistry::Find("Tavemo/Body")) RegisterBuiltInShaders();
    ParticleSystem::Register();
}

}  // namespace platform
