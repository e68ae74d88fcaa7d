#pragma once
// The movies' content: the two-avatar GIF packs and the movie-maker templates.
//
// <content>/gif/double/<name>/ holds, for every two-avatar GIF, four packs: "l_female_<name>" and
// "l_male_<name>" (the user, on the left; their record camera frames the pair rig) and "r_female_<name>" and
// "r_male_<name>" (the friend's clips). <resources>/Movies/ holds "MovieMaker" (one avatar) and
// "DoubleMovieMaker" (two): a canvas with a 16:9 and a 1:1 layout (raw image and watermark each) filmed by
// `movieCamera`, and the maker component wired to them.
#include <filesystem>
#include <string>
#include <vector>

namespace tavimo_content {

// Names of the two-avatar GIFs (the folder names under gif/double/).
const std::vector<std::string>& DoubleGifNames();

// Writes both; false with the reasons (one a line) when something could not be written.
bool WriteMovieContent(const std::filesystem::path& content, const std::filesystem::path& resources, std::string* why);

}  // namespace tavimo_content
