#pragma once
// Registers the media-creation components (scenario records, the camera recorder, the image taker).
namespace MediaBoot {

void Register();

}  // namespace MediaBoot
