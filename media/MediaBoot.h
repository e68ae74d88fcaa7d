#pragma once
// Registers the media-creation components (scenario records, the camera recorder, the image taker, the GIF
// generator and the screen recorders).
namespace MediaBoot {

void Register();

}  // namespace MediaBoot
