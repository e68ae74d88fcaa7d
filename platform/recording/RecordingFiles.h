#pragma once
// Private to the recording kit: where its recorders put their files.
#include <string>

namespace platform::recording::detail {

// A new file in <persistentDataPath>/recordings/ (made when missing): "recording_<UTC stamp>_<n><extension>",
// a name no file has yet.
std::string NewRecordingPath(const std::string& extension);

}  // namespace platform::recording::detail
