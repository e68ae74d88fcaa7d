#pragma once
// The user interface over the 3D picture: every active root canvas's images, raw images and texts as
// textured quads, drawn in hierarchy order (a later sibling over an earlier one; canvases by sorting order)
// after the camera's scene and post-processing, through the transparent "UI/Default" shader.
//
// Which canvases a camera draws: ScreenSpaceCamera canvases whose `worldCamera` is that camera, into its
// viewport on its target; screen cameras (no target) also draw the overlay canvases (and ScreenSpaceCamera
// canvases without a camera) once the last of them has rendered. Canvas positions are screen pixels
// (CanvasScaler included), mapped onto the target's viewport. World-space canvases are not drawn.
#include <vector>

#include "platform/render/Renderer.h"

namespace platform {

class Camera;

// One quad of the UI in screen pixels (bottom-left origin), for tests and the draw below.
struct UiQuad {
    float x = 0, y = 0, width = 0, height = 0;
    std::shared_ptr<Texture2D> texture;  // null: white
    glm::vec4 uvRect{0, 0, 1, 1};
    glm::vec4 color{1};
    std::shared_ptr<RenderTexture> renderTexture;  // drawn in place of `texture` once rendered
};

// The quads of the canvases `camera` draws (null: the overlay ones), in drawing order. `pixelScale` is
// target pixels per screen pixel, for the text rasters.
std::vector<UiQuad> CollectUiQuads(const Camera* camera, float pixelScale);

// Draws those quads over `camera`'s target (null camera: the overlay canvases over the screen). Returns
// how many quads were drawn; nothing happens without canvases or a device.
int DrawCanvases(const Camera* camera);

// While set (the frame loop renders all screen cameras), screen cameras leave the overlay to the caller.
void SetOverlayDeferred(bool deferred);
bool OverlayDeferred();

// Forgets the cached text rasters (tests).
void ClearTextCache();

}  // namespace platform
