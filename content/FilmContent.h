#pragma once
// The sample film: a film folder as the host delivers one (content/film/<name>/): the film pack (stage,
// timeline clip named like the folder, music, camera), the role list "Character_match", an animation pack
// per role and sex, and a costume file for role 1.
#include <filesystem>
#include <string>

namespace tavimo_content {

// The sample film's folder name (the host's film path ends in it).
inline constexpr const char* kSampleFilm = "film_dance";
// Its timeline: 12 s at 24 frames a second.
inline constexpr float kSampleFilmSeconds = 12.0f;

// Writes <content>/film/film_dance/. False with the reason on the first failure.
bool WriteFilmContent(const std::filesystem::path& content, std::string* why);

}  // namespace tavimo_content
