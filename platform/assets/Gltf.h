#pragma once
// glTF 2.0 binary (GLB) import and export through tinygltf.
//
// Import treats the bytes as untrusted: external URIs are never opened (only the BIN chunk and data URIs are
// read), images go through the checked decoder, and every accessor, buffer view, index, count, joint, target
// and node link is checked before use. Sparse accessors are refused. A failure returns false with the reason.
//
// What rides in extras:
//   material: {"shader": "...", "floats":{name:v}, "colors":{name:[r,g,b,a]}, "vectors":{name:[x,y,z,w]},
//              "textures":{name: textureIndex}}
//   mesh:     {"targetNames": ["smile", ...]}            (blend-shape names)
//   node:     {"components": [{"type": ..., "fields": {...}}]}
//   animation:{"wrapMode": "Loop", "frameRate": 30, "events": [{"time":t,"function":"F","string":"s",
//              "float":f,"int":i}]}
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/Model.h"

namespace platform {

bool ImportGlb(std::span<const uint8_t> bytes, Model& out, std::string* why = nullptr);
// Empty bytes on failure (an invalid model), with the reason.
std::vector<uint8_t> ExportGlb(const Model& model, std::string* why = nullptr);

}  // namespace platform
