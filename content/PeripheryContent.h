#pragma once
// The manifest asset layer's files on the content server, under "1.0/Android/": the version file, the
// manifest it names (a female haircut thumbnail and a GIF scenario placeholder pack, each downloadable from
// the server), the manifest shipped in the package and an empty download manifest.
#include <filesystem>
#include <string>

namespace tavimo_content {

// Writes the files into `content`; download URLs start with `baseUrl`. False with `why` on a write failure.
bool WriteManifestContent(const std::filesystem::path& content, const std::string& baseUrl, std::string* why);

}  // namespace tavimo_content
