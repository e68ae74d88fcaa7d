#pragma once
// The draw collector for the scene's mesh renderers (registered with Graphics by RegisterRenderTypes).
#include <vector>

#include "platform/render/Camera.h"

namespace platform {

void CollectSceneDraws(const Camera& camera, std::vector<DrawItem>& out);

}  // namespace platform
