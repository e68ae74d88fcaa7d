#pragma once
// The photo booth's content: the booth template and its sticker widget (built-in resources under
// Prefabs/PhotoBooth/), expression packs per sex (content/photobooth/emoji/<sex>_emoji_photobooth_<n>, the
// template named as the file, a PhotoEmojiScenario with head and eye clips), pose packs
// (content/photobooth/pose/pose_photobooth_<n>, a PhotoPoseScenario with a body clip), and the sticker and
// background pictures (content/photobooth/sticker/<name>.png, background/<name>.png).
#include <filesystem>
#include <string>
#include <vector>

namespace tavimo_content {

struct PhotoBoothItem {
    std::string kind;  // "emoji", "pose", "sticker", "background"
    std::string name;  // resource name; emoji names start with the sex
};
const std::vector<PhotoBoothItem>& PhotoBoothItems();

// Writes everything above; false with the reason on the first failure.
bool WritePhotoBoothContent(const std::filesystem::path& content, const std::filesystem::path& resources, std::string* why);

}  // namespace tavimo_content
