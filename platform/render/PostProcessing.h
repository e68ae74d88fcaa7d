#pragma once
// Post-processing: a profile is an ordered list of image effects with parameters; the component on a camera's
// object runs its profile over the camera's picture right after the camera renders (so before any read-back).
//
// Profile file (built-in resource <path>.json):
//   {"type": "PostProcessingProfile", "effects": [
//      {"effect": "SilhouetteOutline", "enabled": true, "params": {"_Width": 4, "_OutlineColor": [1,1,1,1]}}]}
// Effects: "SilhouetteOutline" (a band around everything with coverage, under the picture) and
// "ColorAdjust" (_Brightness, _Contrast, _Saturation, _Tint). An unknown effect is logged once and skipped.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/Object.h"
#include "platform/render/RenderTexture.h"

namespace platform {

struct PostProcessEffect {
    std::string effect;
    bool enabled = true;
    std::map<std::string, float> floats;
    std::map<std::string, glm::vec4> vectors;  // [r,g,b,a] or [x,y,z,w]; shorter arrays fill with 0 (w 1)
};

class PostProcessingProfile {
public:
    std::string name;
    std::vector<PostProcessEffect> effects;

    // Null (with the reason) when `json` is not a profile.
    static std::shared_ptr<PostProcessingProfile> FromJson(const nlohmann::json& json, std::string* why = nullptr);
    // The shader name of a known effect, or "".
    static std::string EffectShader(const std::string& effect);
};

class PostProcessingBehaviour : public Component {
public:
    std::shared_ptr<PostProcessingProfile> profile;
    // Runs every enabled effect over `image`, in place. False without a device; true with no effects.
    bool Apply(RenderTexture& image) const;
};

// Registers PostProcessingBehaviour and the profile loader of the built-in resources.
void RegisterPostProcessingTypes();

}  // namespace platform
