#pragma once
// The desktop host's GIF maker: like the host app, it turns a folder of numbered frames (0.png, 1.png ...,
// no leading zeros, numeric order) into an animated GIF beside them, so a person can watch a render.
//
// One 256-entry palette is chosen for the whole frame set (median cut over a sample of every frame's
// pixels), so colours do not flicker between frames. Pixels with alpha below 128 become the transparent
// index when the set has any; each frame then clears to transparent before the next (no ghosting).
// Delays are in 1/100 s, spread so the running total follows the frame rate (15 fps: 7, 7, 6, ...).
// Frames are decoded one at a time: memory does not grow with the number of frames.
//
// Refused, with a one-line reason and no GIF written: a folder that does not exist, holds no frames, has a
// gap in the numbering, or holds a frame that is not a readable PNG or differs in size from 0.png.
// Other files in the folder are ignored. The GIF is written beside through a temporary file and a rename.
#include <filesystem>
#include <string>
#include <vector>

namespace tavimo_host {

struct FrameGifOptions {
    double framesPerSecond = 15;     // at or below 0: refused
    std::string fileName = "frames.gif";
    int sampleBudget = 1 << 18;      // pixels sampled over the whole set for the palette
};

struct FrameGifReport {
    bool ok = false;
    std::string error;   // why nothing was written
    std::string path;    // the GIF written
    int frames = 0;
    int width = 0;
    int height = 0;
};

// The frame files of `folder` in numeric order; false with the reason on no frames or a gap.
bool ListFrameFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& frames, std::string& why);

// Per-frame delays in 1/100 s for `count` frames at `framesPerSecond` (each at least 1).
std::vector<int> FrameDelays(int count, double framesPerSecond);

FrameGifReport WriteFrameFolderGif(const std::filesystem::path& folder, const FrameGifOptions& options = {});

}  // namespace tavimo_host
