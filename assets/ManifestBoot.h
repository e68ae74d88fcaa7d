#pragma once
// Registers the manifest asset layer's components and answers the seams the other subsystems left for it
// (thumbnail grids and cells, the feature updaters' and scenario players' loads, the profile's folder and
// default profiles, the image taker's scenario loads) from the one facade, Tavimo::Resources::ResourceManager,
// and the loader and downloader it stands on. Each answer looks the components up when asked: without them
// in the scene it is "nothing" (no IDs, no task, not local), as before.
namespace ManifestBoot {
void Register();
}
