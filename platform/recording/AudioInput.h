#pragma once
// The recording kit's audio input: reads an audio source's tap each frame (render phase) and commits the
// samples to the recorder, mapped to the recorder's channel count (mono is copied to every channel, extra
// channels are dropped). With `mute` the listener hears nothing of the source while the input records.
//
// The recorder must take sound at the engine output's sample rate: otherwise, or for a recorder without
// sound, the constructor throws std::invalid_argument.
#include <memory>

#include "platform/Object.h"
#include "platform/audio/AudioSource.h"

namespace platform::recording {

class MP4Recorder;
class RealtimeClock;

class AudioInput {
public:
    AudioInput(MP4Recorder& recorder, const RealtimeClock& clock, AudioSource& source, bool mute);
    ~AudioInput();
    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

    // Commits what the tap holds now (the frame hook calls this).
    void Pump();
    // Commits what is left and closes the tap. The destructor does this too.
    void Dispose();
    int64_t samplesCommitted() const { return committed_; }

private:
    MP4Recorder* recorder_;
    const RealtimeClock* clock_;
    std::shared_ptr<AudioTap> tap_;
    int hook_ = 0;
    std::shared_ptr<bool> alive_;
    int64_t committed_ = 0;
};

}  // namespace platform::recording
