/*
 * Plays decoded clips by mixing them in software once per frame. The mixer's step turns elapsed
 * engine time into a number of output frames and asks each playing source to advance by that much.
 * A source resamples its clip from its own position, then adds the block to its open taps and,
 * when audible, to the listener mix. Output settings, the source list and the clock live in one
 * shared state, reset on a new boot. Play installs the frame hook before it joins the list.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/WavDecoder.h"
#include "platform/ui/FrameHooks.h"

namespace platform {

namespace {

struct OutputState {
    int sampleRate = 48000;
    AudioSpeakerMode mode = AudioSpeakerMode::Stereo;
    std::vector<float> listener;
    bool keepListener = false;  // from the first ReadListener on
    std::vector<Ref<AudioSource>> sources;  // sources that played since boot
    std::weak_ptr<int> hookToken;
    int64_t counter = 0;  // engine time in output samples at the last mix
};
OutputState& O() {
    static OutputState o;
    return o;
}

// Rounds the absolute time, not each frame's delta, so rounding errors do not add up. At 48000 Hz,
// 0.5 s gives 24000.
int64_t CounterNow() { return std::llround(Time::time() * O().sampleRate); }

// Drops the oldest samples. The limit counts single floats, not frames.
void Trim(std::vector<float>& buffer, size_t maxSamples) {
    if (buffer.size() > maxSamples) buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() - maxSamples));
}

}  // namespace

struct AudioMixer {
    static void Step() {
        auto& o = O();
        const int64_t now = CounterNow();
        // A clock that has gone back yields 0 frames instead of a negative size.
        const int64_t frames = std::max<int64_t>(0, now - o.counter);
        o.counter = now;
        const int ch = AudioOutput::channels();
        std::vector<float> mix(static_cast<size_t>(frames) * ch, 0.0f);
        // The loop walks a copy, so a change to the shared list meanwhile cannot invalidate it.
        auto sources = o.sources;
        for (auto& ref : sources) {
            AudioSource* s = ref.get();
            if (!s || !s->playing_) continue;
            // A source started after the last mix gets just the time since its Play. With the last
            // mix at 48000, Play at 48300 and now at 48800, the step covers 800 frames and the
            // source 500.
            const int64_t own = std::max<int64_t>(0, now - s->lastCounter_);
            // Updated before the active test, so a disabled source holds its position and does not
            // catch up on the missed time when enabled again.
            s->lastCounter_ = now;
            if (!s->isActiveAndEnabled()) continue;
            s->Advance(std::min(own, frames), mix);
        }
        o.sources.erase(std::remove_if(o.sources.begin(), o.sources.end(), [](auto& r) { return !r; }), o.sources.end());
        if (o.keepListener) {
            o.listener.insert(o.listener.end(), mix.begin(), mix.end());
            // Ten seconds of interleaved floats: 48000 * 2 * 10 = 960000 in stereo.
            Trim(o.listener, static_cast<size_t>(o.sampleRate) * ch * 10);
        }
    }
    static void Ensure() {
        auto& o = O();
        if (ui::detail::EnsureFrameHook(o.hookToken, FramePhase::Animation, [] { Step(); })) {
            // A new boot: the output starts again from its defaults.
            o.sources.clear();
            AudioOutput::Reset();
        }
    }
};

// ---- output

int AudioOutput::sampleRate() { return O().sampleRate; }
void AudioOutput::SetSampleRate(int rate) {
    if (rate < 8000 || rate > 192000) {
        Log::Error("Audio output: sample rate " + std::to_string(rate) + " refused");
        return;
    }
    O().sampleRate = rate;
    // The counter is in output samples, so a new rate changes its scale. At 10 s it goes from
    // 480000 at 48000 Hz to 240000 at 24000 Hz; the old value would hold the mix at 0 frames until
    // the clock caught up.
    O().counter = CounterNow();
}
AudioSpeakerMode AudioOutput::speakerMode() { return O().mode; }
void AudioOutput::SetSpeakerMode(AudioSpeakerMode mode) { O().mode = mode; }
int AudioOutput::channels() {
    // The enum number is not the channel count: Surround is 4 but has 5 channels, and Mode7point1
    // is 6 but has 8.
    switch (O().mode) {
        case AudioSpeakerMode::Mono: return 1;
        case AudioSpeakerMode::Stereo: return 2;
        case AudioSpeakerMode::Quad: return 4;
        case AudioSpeakerMode::Surround: return 5;
        case AudioSpeakerMode::Mode5point1: return 6;
        case AudioSpeakerMode::Mode7point1: return 8;
    }
    return 2;
}
std::vector<float> AudioOutput::ReadListener() {
    O().keepListener = true;
    std::vector<float> out;
    out.swap(O().listener);
    return out;
}
void AudioOutput::Reset() {
    auto& o = O();
    o.sampleRate = 48000;
    o.mode = AudioSpeakerMode::Stereo;
    o.listener.clear();
    o.keepListener = false;
    // Starts from the present, so the time before the reset is not mixed.
    o.counter = CounterNow();
}

// ---- tap

std::vector<float> AudioTap::Read() {
    // The swap hands over what is pending and leaves the tap empty, so no sample is read twice.
    std::vector<float> out;
    out.swap(pending_);
    return out;
}

// ---- source

bool AudioSource::EnsureDecoded() {
    // The result, good or bad, is stored on the clip, so sources sharing it decode it once and a
    // bad clip logs one error.
    if (!clip) return false;
    if (clip->decoded) return true;
    if (!clip->decodeError.empty()) return false;
    auto d = std::make_shared<DecodedAudio>();
    std::string error;
    std::string format = clip->format;
    for (char& ch : format) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (format != "wav") {
        error = "unsupported audio format '" + clip->format + "' (WAV only)";
    } else if (DecodeWav(clip->bytes.data(), clip->bytes.size(), *d, error) && d->frames() == 0) {
        // An empty clip is refused because Advance takes the position modulo the clip length.
        error = "no samples";
    }
    if (!error.empty()) {
        clip->decodeError = error;
        Log::Error("AudioSource: clip '" + clip->name + "' cannot play: " + error);
        return false;
    }
    clip->decoded = std::move(d);
    return true;
}

void AudioSource::Play() {
    if (!EnsureDecoded()) {
        playing_ = false;
        return;
    }
    // Must come before the source is listed: on a new boot this clears the list and resets the
    // clock.
    AudioMixer::Ensure();
    const int frames = clip->decoded->frames();
    // A position at the end restarts; any other is kept, which is how Play resumes after Pause.
    if (position_ >= frames) position_ = 0;
    playing_ = true;
    lastCounter_ = CounterNow();
    auto& list = O().sources;
    if (std::find(list.begin(), list.end(), Ref<AudioSource>(this)) == list.end()) list.emplace_back(this);
}

void AudioSource::Stop() {
    playing_ = false;
    position_ = 0;
}

void AudioSource::Pause() { playing_ = false; }

void AudioSource::SetTimeSamples(int samples) {
    if (!EnsureDecoded()) return;
    const int frames = clip->decoded->frames();
    // Counts clip frames, not output frames. In a clip of 1000 frames, 5000 becomes 999.
    position_ = std::clamp(samples, 0, std::max(0, frames - 1));
}

float AudioSource::time() const {
    if (!clip || !clip->decoded || clip->decoded->sampleRate <= 0) return 0;
    return static_cast<float>(position_ / clip->decoded->sampleRate);
}

std::shared_ptr<AudioTap> AudioSource::OpenTap(bool muteListener) {
    auto tap = std::make_shared<AudioTap>();
    tap->sampleRate_ = AudioOutput::sampleRate();
    tap->channels_ = AudioOutput::channels();
    tap->muteListener_ = muteListener;
    // Taps are held weakly: releasing the returned pointer closes the tap, and its entry is swept
    // out here on the next open.
    taps_.erase(std::remove_if(taps_.begin(), taps_.end(), [](auto& w) { return w.expired(); }), taps_.end());
    taps_.push_back(tap);
    return tap;
}

bool AudioSource::audibleToListener() const {
    if (!playing_ || mute) return false;
    for (auto& w : taps_)
        if (auto t = w.lock(); t && t->muteListener_) return false;
    return true;
}

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDestroy() {
    // The mixer's list is not touched here; Step removes the handle once it reads as dead.
    playing_ = false;
    taps_.clear();
}

void AudioSource::Advance(int64_t frames, std::vector<float>& listenerMix) {
    if (frames <= 0 || !EnsureDecoded()) return;
    const DecodedAudio& d = *clip->decoded;
    const int outRate = AudioOutput::sampleRate(), outCh = AudioOutput::channels();
    const int clipFrames = d.frames();
    // Clip frames per output frame: a 24000 Hz clip at 48000 Hz output moves 0.5 per frame.
    const double step = static_cast<double>(d.sampleRate) / outRate;
    std::vector<std::shared_ptr<AudioTap>> taps;
    for (auto& w : taps_)
        if (auto t = w.lock()) taps.push_back(t);
    // Taken before the loop, which clears playing_ when the clip ends; asked afterwards, the final
    // block would be missing from the listener mix.
    const bool audible = audibleToListener();
    // A muted source still moves on, and its taps receive zeros.
    const float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    std::vector<float> block;
    block.reserve(static_cast<size_t>(frames) * outCh);
    int64_t produced = 0;
    for (; produced < frames; ++produced) {
        if (position_ >= clipFrames) {
            if (!loop) {
                playing_ = false;
                position_ = 0;
                break;
            }
            // Keeps the fraction, so a loop stays in time: in a 100-frame clip, 100.5 becomes 0.5.
            position_ = std::fmod(position_, clipFrames);
        }
        // Linear interpolation between neighbouring clip frames (the next one wraps on a loop).
        const int i0 = static_cast<int>(position_);
        const int i1 = i0 + 1 < clipFrames ? i0 + 1 : (loop ? 0 : i0);
        const float f = static_cast<float>(position_ - i0);
        for (int c = 0; c < outCh; ++c) {
            // A mono clip feeds every output channel. Otherwise channels match by number: a stereo
            // clip on Quad leaves channels 2 and 3 silent, and clip channels beyond the output are
            // dropped.
            const int sc = d.channels == 1 ? 0 : c;
            float v = 0;
            if (sc < d.channels) {
                const float a = d.samples[static_cast<size_t>(i0) * d.channels + sc];
                const float b = d.samples[static_cast<size_t>(i1) * d.channels + sc];
                v = a + (b - a) * f;
            }
            block.push_back(v * gain);
        }
        position_ += step;
    }
    if (playing_ && position_ >= clipFrames) position_ = loop ? std::fmod(position_, clipFrames) : position_;
    // A clip that ends exactly with the block stops now, not a frame later.
    if (playing_ && !loop && position_ >= clipFrames) {
        playing_ = false;
        position_ = 0;
    }
    const size_t maxUnread = static_cast<size_t>(outRate) * outCh * AudioTap::kMaxUnreadSeconds;
    for (auto& t : taps) {
        t->pending_.insert(t->pending_.end(), block.begin(), block.end());
        Trim(t->pending_, maxUnread);
    }
    // The block may be shorter than the mix when the clip ended early. Sources are summed without
    // limiting, so the mix can exceed 1.
    if (audible)
        for (size_t i = 0; i < block.size() && i < listenerMix.size(); ++i) listenerMix[i] += block[i];
}

void RegisterAudioTypes() {
    TypeRegistry::Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("volume", &AudioSource::volume)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("bypassEffects", &AudioSource::bypassEffects);
    // Installs the mixer hook at registration, so the clock runs before the first Play.
    AudioMixer::Ensure();
}

}  // namespace platform
