#pragma once
// The new-photo composer's content: the colour tables of the camera filters, the composer template and its
// transparency checker (built-in resources), and for the content server's tree a stage pack with its
// camera, the role packs <i>_<sex>_<stem> of each role position and sex, background and frame pictures and
// a template JSON naming them.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tavimo_content {

// The look of vintage look `look` (1..27) and the colours of lo-fi palette `palette` (27, 30, 31), 0..1.
glm::vec3 VintageLookColour(int look, glm::vec3 in);
const std::vector<glm::vec3>& LoFiPaletteColours(int palette);

// Writes everything above under `content` and `resources`; false with the reasons when a file failed.
bool WriteNewPhotoContent(const std::filesystem::path& content, const std::filesystem::path& resources, std::string* why);

}  // namespace tavimo_content
