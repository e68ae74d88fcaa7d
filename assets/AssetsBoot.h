#pragma once
// Registers the asset-delivery components and connects the frame's services to the pack cache, the texture
// cache and the search paths.
namespace AssetsBoot {
void Register();
}
