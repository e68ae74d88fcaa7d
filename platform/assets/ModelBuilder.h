#pragma once
// Builds a skinned test figure in code: a chain of `bones` joints under a root, and a ribbon mesh of about
// `triangles` triangles skinned along the chain, split into two submeshes (two materials), with one blend
// shape "smile" and a 4x4 texture on the first material. Used by the content generator, tests and benchmarks.
#include <string>

#include "platform/assets/Model.h"

namespace platform {

struct SkinnedFigureOptions {
    std::string name = "Figure";
    int triangles = 64;
    int bones = 4;
    bool withClip = true;  // a 1 s clip "Wave" rotating the first bone, with an event "OnWave" at 0.5 s
};

Model BuildSkinnedFigure(const SkinnedFigureOptions& options = {});

}  // namespace platform
