#pragma once
// Registers the media-creation components (scenario records, the camera recorder, the image taker, the GIF
// generator, the screen recorders and the film).
namespace MediaBoot {

void Register();

}  // namespace MediaBoot
