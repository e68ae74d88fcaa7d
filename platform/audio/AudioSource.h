#pragma once
// The audio source component: plays a clip on engine time. Nothing is played aloud; what the listener would
// hear and what a recording taps is kept for readers (AudioOutput::ReadListener, AudioSource::OpenTap).
//
// Playback advances in the frame loop's animation phase by the engine time that passed since the last frame,
// counted in output samples (AudioOutput::sampleRate()), so fixed-step runs repeat sample for sample. The clip
// is decoded on first play (WAV only, see WavDecoder.h); a clip that does not decode logs an error and does
// not play. At the end of a clip a looping source wraps, any other stops and goes back to sample 0.
//
// Levels: a tap receives every sample the source produced since its last read, times `volume`, and silence
// while `mute` is set. The listener hears the same unless a tap was opened with `muteListener` (a recording
// that must not be heard): then the listener hears nothing of this source while the tap still delivers.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/assets/AssetTypes.h"

namespace platform {

class AudioSource;

// The samples one source produced for one reader, interleaved at the output's rate and channel count.
class AudioTap {
public:
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Everything produced since the last read (or since the tap was opened); the buffer is emptied.
    std::vector<float> Read();
    // The tap keeps at most this many seconds unread; older samples are dropped (a reader that stopped).
    static constexpr int kMaxUnreadSeconds = 10;

private:
    friend class AudioSource;
    int sampleRate_ = 0, channels_ = 0;
    bool muteListener_ = false;
    std::vector<float> pending_;
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool mute = false;
    float volume = 1;          // 0..1, applied to taps and the listener
    bool playOnAwake = true;   // plays `clip` when the component is awakened in a scene
    bool bypassEffects = false;  // kept for content; there are no effects

    void Play();
    void Stop();   // stops and rewinds to sample 0
    void Pause();  // keeps the position; Play resumes from it
    bool isPlaying() const { return playing_; }
    // Position in clip samples (frames per channel); 0..clip length - 1.
    int timeSamples() const { return static_cast<int>(position_); }
    // Moves the position (clamped into the clip; a clip that is not decoded yet is decoded first).
    void SetTimeSamples(int samples);
    float time() const;

    // Opens a tap on this source's output. `muteListener`: the listener hears nothing of this source while
    // the tap is open. The tap closes when the returned pointer is released.
    std::shared_ptr<AudioTap> OpenTap(bool muteListener);
    // Whether the listener currently hears this source (playing, not muted, no listener-muting tap).
    bool audibleToListener() const;

    void Awake() override;
    void OnDestroy() override;

private:
    friend struct AudioMixer;
    bool EnsureDecoded();
    // Produces `frames` output samples into the taps and adds the audible part to `listenerMix`.
    void Advance(int64_t frames, std::vector<float>& listenerMix);
    bool playing_ = false;
    double position_ = 0;  // clip frames
    int64_t lastCounter_ = 0;  // output-sample counter of engine time at the last advance
    std::vector<std::weak_ptr<AudioTap>> taps_;
};

// Registers AudioSource with the component registry and the per-frame playback step. Safe to call again.
void RegisterAudioTypes();

}  // namespace platform
