#pragma once
// The camera component and the scene side of drawing.
//
// A camera looks down its object's +z (forward) with +y up. `Render()` draws the scene now into
// `targetTexture` (null: the screen), runs the post-processing component of its object when there is one,
// draws its camera canvases, then runs the camera filters of its object (CameraFilters.h), and leaves the
// picture there. Enabled cameras without a target also draw every frame, in depth order,
// in the frame loop's render phase.
//
// What is drawn: the items of every registered draw collector (the scene's mesh renderers register one),
// plus the items queued with Graphics::DrawMesh, filtered by the camera's culling mask against each item's
// layer.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

namespace platform {

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60;        // vertical, degrees
    float orthographicSize = 5;    // half the view height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1};         // normalised viewport, bottom-left origin
    float depth = 0;               // lower draws first
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.192f, 0.302f, 0.475f, 0};
    int cullingMask = -1;          // bit per layer
    bool usePhysicalProperties = false;  // kept for content; this renderer has no physical-camera model
    std::shared_ptr<RenderTexture> targetTexture;
    // The part of the screen (pixels, bottom-left origin) that the canvases this camera draws map onto its
    // viewport; an empty one is the whole screen. A render of one screen area (a square picture cut from a
    // tall screen) sets it.
    Rect canvasArea{};

    // Renders now. False (and nothing drawn) without a render device or when the object is destroyed.
    bool Render();
    // Width over height of the camera's pixel rectangle on its target.
    float aspect() const;
    // The view this camera would render with now (for tests and tools).
    RenderView BuildView() const;
    // World point to viewport coordinates (0..1 bottom-left, z = distance in front of the camera).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // The camera's rectangle on its target in pixels (bottom-left origin): `rect` times the target's size
    // (the screen: App::screenWidth() x App::screenHeight()).
    Rect pixelRect() const;
    // Screen points are pixels of the target, bottom-left origin; z is the distance in front of the camera
    // along its forward axis (in the camera's own space, so a scaled camera object scales it too).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The ray from the near plane through the screen point: from the camera's position outwards
    // (perspective), or along the forward axis (orthographic). The direction is unit length.
    Ray ScreenPointToRay(Vector3 screen) const;

    // Enabled cameras of active objects, by depth (stable for equal depths).
    static std::vector<Camera*> allCameras();
    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;
};

class Graphics {
public:
    using DrawCollector = std::function<void(const Camera& camera, std::vector<DrawItem>& out)>;
    // Adds a source of draws for every camera; returns an id for RemoveDrawCollector.
    static int AddDrawCollector(DrawCollector collector);
    static void RemoveDrawCollector(int id);
    // Queues one draw for every camera rendering until the end of this frame's render phase.
    static void DrawMesh(DrawItem item);
    static void ClearQueuedDraws();
    // Copies `source` into `destination` (null: the screen) through `material` (null: a plain copy).
    static bool Blit(const RenderTexture& source, RenderTexture* destination, const Material* material = nullptr);
    // Renders every enabled camera that draws to the screen (the frame loop's render phase calls this).
    static void RenderScreenCameras();
};

// Registers Camera and PostProcessingBehaviour with the component registry, the profile loader with the
// built-in resources and the built-in shaders with the shader registry. Safe to call again.
void RegisterRenderTypes();

}  // namespace platform
