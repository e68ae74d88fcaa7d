#pragma once
// Registers the media-creation components (scenario records, the camera recorder, the image taker, the GIF
// generators, the movie makers, the photo and media takers, the screen recorders, the photo booth, the new-photo composer and the film) and fills the GIF
// generator's movie seam.
namespace MediaBoot {

void Register();

}  // namespace MediaBoot
