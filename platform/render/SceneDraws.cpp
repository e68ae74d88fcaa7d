// The scene's mesh renderers as draw items: the asset layer keeps the list of enabled renderers and turns
// each into a draw (skinned ones from their bones' world matrices).
#include "platform/render/SceneDraws.h"

#include "platform/assets/Renderers.h"

namespace platform {

void CollectSceneDraws(const Camera&, std::vector<DrawItem>& out) { CollectRendererDraws(out); }

}  // namespace platform
