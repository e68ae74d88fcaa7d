#pragma once
// The AR scenes' content: scenario templates that carry music, the music itself (WAV written sample by
// sample), and what the AR stand-ins play back: a camera-image sequence of a room, and a microphone WAV.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/Catalogue.h"
#include "platform/assets/Model.h"

namespace tavimo_content {

// A 16-bit PCM WAV of a plucked tune: `notes` in semitones from A4 (440 Hz), equal lengths, looping cleanly
// over `seconds` (the last note fades out before the end), at 44100 Hz with `channels` channels.
std::vector<uint8_t> WavTune(float seconds, const std::vector<int>& notes, int channels);
// A 16-bit mono WAV at 44100 Hz that stands in for a voice: a low tone whose pitch and loudness wander.
std::vector<uint8_t> WavVoice(float seconds);

// An AR scenario template named `s.name`: a `Scenario` root whose slot mounts the avatar on "AvatarAnchor"
// and plays `clipPrefix`_body and `clipPrefix`_eye<i>; a floor disc of `stageRadius` metres and a ring of
// props just outside it that the scenario's own player turns; an audio source on the root playing
// `musicRef` in a loop.
platform::Model BuildArScenarioTemplate(const ArScenarioItem& s, const std::string& clipPrefix, const std::string& musicRef,
                                        float stageRadius = 0.45f);

// How the generator writes: a model to GLB bytes (`what` names it in errors), bytes to a file, a failure.
struct ContentSink {
    std::function<std::vector<uint8_t>(const platform::Model&, const std::string& what)> glb;
    std::function<void(const std::filesystem::path&, const std::vector<uint8_t>&)> write;
    std::function<void(const std::string&)> fail;
};

// The two-avatar AR lenses. Built in under `resources`/ARScenario/: L_FemaleArRs, L_MaleArRs (left: a stage
// wide enough for the pair, props and music) and R_FemaleArRs, R_MaleArRs (right: the friend's clips), with
// their clips and music. Packs under `content`/lens/<lens>/: l_<sex>_<lens> and r_<sex>_<lens> for both
// sexes, each holding its template (named as the pack), clips and music.
void WriteDoubleArContent(const std::filesystem::path& content, const std::filesystem::path& resources, const ContentSink& out);

// Frames of the camera image: a room with a wooden floor seen from standing height, the view drifting a
// little from frame to frame (PNG bytes, width x height).
std::vector<std::vector<uint8_t>> PaintRoomFrames(int count, int width, int height);

}  // namespace tavimo_content
