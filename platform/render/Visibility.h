#pragma once
// Whether a renderer shows in a camera's view: its world bounds (a mesh renderer's mesh bounds through its
// object's matrix; a skinned renderer's vertices through their bones, as they are drawn) against the view
// frustum. A renderer counts for a camera when it is enabled on an active object, has a mesh, and its layer
// is in the camera's culling mask; occlusion is not considered.
#include "platform/assets/Mesh.h"
#include "platform/assets/Renderers.h"
#include "platform/render/Camera.h"

namespace platform {

// False (bounds untouched) for a renderer without a mesh or vertices.
bool RendererWorldBounds(const Renderer& renderer, Bounds& bounds);
bool IsVisibleToCamera(const Renderer& renderer, const Camera& camera);
// Against every enabled camera of an active object (Camera::allCameras()).
bool IsVisibleToAnyCamera(const Renderer& renderer);

}  // namespace platform
