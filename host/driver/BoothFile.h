#pragma once
// What the host app does with a saved photo-booth file before it asks for the full booth render: every
// resource name gets the local path of its file. `folder` holds emoji/<res> and pose/<res> (asset packs),
// sticker/<res>.png and background/<res>.png. A name that is not a plain file name, or whose file is not
// there, is refused (std::runtime_error naming it); so is a text that is not a booth file.
#include <string>

namespace driver {

struct FilledBoothFile {
    std::string text;  // the booth file with res_url and character_bg_url filled, indented
    int paths = 0;     // how many paths were filled in
};

FilledBoothFile FillBoothFile(const std::string& boothText, const std::string& folder);

}  // namespace driver
