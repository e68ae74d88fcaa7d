#pragma once
// The My Home screen's content:
//   resources/MyHome/Backdrops/Day, Night, Light  2D skeletons (.skel.json) with their atlases (.atlas.json and
//                                                 a PNG); Day and Night carry the tracks "chuchang", "xuhuan",
//                                                 "chuchang2" and "xuhuan2", Light one glow loop "glow"
//   resources/MyHomeAnimation/<Sex><Day|Night>Animation   the four entrance scenarios and their clips
//   resources/Sprites/Theme/<Character|Suit><Light|Night>Bg   the editor's theme backgrounds
//   content/homeaction/<name>.pack                 action packs, each holding a scenario named like the file
// Every failure is appended to `errors`; the rest is still written.
#include <filesystem>
#include <string>
#include <vector>

namespace tavimo_content {

void WriteMyHomeContent(const std::filesystem::path& content, const std::filesystem::path& resources,
                        std::vector<std::string>& errors);

// File names of the home-action packs written into content/homeaction.
std::vector<std::string> HomeActionPackNames();

}  // namespace tavimo_content
