#pragma once
// Renders the record camera of a scenario template offscreen and hands back the picture, as PNG bytes or as
// raw RGBA rows for the background image writer.
//
// Init(width, height) must run first: it takes a temporary render target (24-bit depth), makes the RGBA
// read-back texture, finds the camera on this object, points it at the target and clears to white with
// alpha 0, so an empty view reads back fully transparent. A second Init gives the previous target back.
// Capture with `needShader` applies the transparency pass of "Tavimo/ClearOrNot" (skipped when that shader
// is not registered): every pixel whose alpha is at or below the shader's threshold (0.02) becomes
// (0, 0, 0, 0), covered pixels keep colour and alpha. It runs over the read-back pixels, with the shader's
// exact result; a full-screen pass on the software rasteriser costs more than the render of a frame.
// Failures (no Init, no camera, no render device, nothing read back) log an error and give empty results:
// a frame that was not captured is never encoded.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Object.h"
#include "platform/assets/Texture.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"

namespace Tavimo::GIF {

class CameraRecorder : public platform::Component {
public:
    int recordWidth = 0;
    int recordHeight = 0;
    std::shared_ptr<platform::RenderTexture> renderTexture;
    std::shared_ptr<platform::Texture2D> virtualPhoto;
    platform::Ref<platform::Camera> recordCamera;
    // Seconds the last capture spent rendering and reading back (with the transparency pass).
    double lastRenderSeconds = 0;
    double lastReadBackSeconds = 0;

    void Init(int width, int height);
    // PNG of one fresh render; empty on failure.
    std::vector<uint8_t> GetEncodedPNG(bool needShader);
    // One fresh render read back into `rgba` (recordWidth*recordHeight*4 bytes, rows bottom-up), for
    // platform::ImageSequenceWriter. False on failure, `rgba` then unspecified.
    bool CaptureBottomUp(bool needShader, std::vector<uint8_t>& rgba);
    // The camera with an opaque white background and a full-screen overlay canvas child.
    platform::Camera* GetCurrentCamera();

    void OnDestroy() override;

    // The transparency pass over RGBA8 pixels (any row order).
    static void ClearNearlyEmptyPixels(std::span<uint8_t> rgba);

    static void Register();

private:
    bool RenderFrame();
};

}  // namespace Tavimo::GIF
