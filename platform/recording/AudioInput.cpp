/*
 * Moves sound from an audio source's tap to the recorder once per render phase, stamped with the
 * recording clock. The constructor opens the tap and hooks the frame; Pump reads, remaps channels
 * and commits; Dispose pumps once more and then detaches. The recorder and clock are held as plain
 * pointers and must outlive this object.
 */
#include "platform/recording/AudioInput.h"

#include <stdexcept>
#include <vector>

#include "platform/Engine.h"
#include "platform/audio/AudioOutput.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/recording/RealtimeClock.h"

namespace platform::recording {

AudioInput::AudioInput(MP4Recorder& recorder, const RealtimeClock& clock, AudioSource& source, bool mute)
    : recorder_(&recorder), clock_(&clock) {
    if (recorder.channelCount() <= 0) throw std::invalid_argument("audio input: the recorder takes no sound");
    if (recorder.sampleRate() != AudioOutput::sampleRate())
        throw std::invalid_argument("audio input: the recorder's sample rate " + std::to_string(recorder.sampleRate()) +
                                    " is not the output's " + std::to_string(AudioOutput::sampleRate()));
    // Opened after the checks, so a refused recorder leaves the source untapped and unmuted.
    tap_ = source.OpenTap(mute);
    // The hook list is copied per phase: the flag keeps a hook removed meanwhile from reaching a dead input.
    alive_ = std::make_shared<bool>(true);
    hook_ = Engine::AddFrameHook(FramePhase::Render, [this, alive = alive_] {
        if (*alive) Pump();
    });
}

AudioInput::~AudioInput() { Dispose(); }

void AudioInput::Pump() {
    if (!tap_ || recorder_->disposed()) return;
    std::vector<float> in = tap_->Read();
    if (in.empty()) return;
    const int inCh = tap_->channels(), outCh = recorder_->channelCount();
    const size_t frames = in.size() / static_cast<size_t>(inCh);
    std::vector<float> out;
    if (inCh == outCh) {
        out.swap(in);
    } else {
        out.resize(frames * outCh);
        // Output channels beyond the input's repeat channel 0: stereo into four channels gives 0,
        // 1, 0, 0.
        for (size_t f = 0; f < frames; ++f)
            for (int c = 0; c < outCh; ++c) out[f * outCh + c] = in[f * inCh + (inCh == 1 ? 0 : (c < inCh ? c : 0))];
    }
    // The stamp is taken after the read, so it marks the end of these samples, as the recorder
    // expects.
    recorder_->CommitSamples(out.data(), out.size(), clock_->timestamp());
    committed_ += static_cast<int64_t>(frames);
}

void AudioInput::Dispose() {
    if (!tap_) return;
    // Must come before the tap is reset, since Pump returns at once without one.
    Pump();
    if (hook_) Engine::RemoveFrameHook(hook_);
    hook_ = 0;
    if (alive_) *alive_ = false;
    tap_.reset();
}

}  // namespace platform::recording
