/*
 * Fills a mono clip with samples from a configured WAV file as engine time advances, and serves as
 * the one recording device. Start checks its arguments, installs the per-frame hook, loads the
 * source and hands out a zeroed clip; Step then writes into that same clip in the animation phase.
 * All calls share one state object, so there is one recording at a time. The loaded source
 * outlives a recording and is read again after SetSourceFile, at the next Start.
 */
#include "platform/audio/Microphone.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/WavDecoder.h"
#include "platform/ui/FrameHooks.h"

namespace platform {

namespace {

const char* kDeviceName = "Desktop Microphone";
// These bounds are what GetDeviceCaps reports; Start checks its own wider range.
constexpr int kMinFrequency = 16000, kMaxFrequency = 48000;

struct Recording {
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    int frequency = 0;
    int64_t startCounter = 0;  // engine time in clip samples at the start
    int64_t written = 0;       // samples written since the start
    bool active = false;
};

// Setting the source and recording are reset separately: a new hook clears `recording` but leaves
// the file and its loaded samples in place.
struct MicState {
    std::string sourceFile;
    bool sourceLoaded = false;
    DecodedAudio source;  // mono after loading
    Recording recording;
    std::weak_ptr<int> hookToken;
};
MicState& S() {
    static MicState s;
    return s;
}

bool Known(const std::string& device) { return device.empty() || device == kDeviceName; }

// Leaves `source` empty on any failure, which SourceSample turns into silence.
void LoadSource() {
    auto& s = S();
    if (s.sourceLoaded) return;
    // Set before the attempt, so a file that fails is logged once and not read again at the next
    // Start.
    s.sourceLoaded = true;
    s.source = {};
    if (s.sourceFile.empty()) return;
    std::ifstream in(s.sourceFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedAudio d;
    std::string error;
    // An opened but empty file passes this test and is refused by DecodeWav as too short.
    if (!in.good() && bytes.empty()) error = "cannot read the file";
    else if (!DecodeWav(bytes.data(), bytes.size(), d, error)) {}
    else if (d.frames() == 0) error = "no samples";
    if (!error.empty()) {
        Log::Error("Microphone: " + s.sourceFile + " gives silence: " + error);
        return;
    }
    DecodedAudio mono;
    mono.sampleRate = d.sampleRate;
    mono.channels = 1;
    mono.samples.resize(static_cast<size_t>(d.frames()));
    for (int f = 0; f < d.frames(); ++f) {
        float sum = 0;
        for (int c = 0; c < d.channels; ++c) sum += d.samples[static_cast<size_t>(f) * d.channels + c];
        // Channels are averaged, not summed, so the mix stays in -1..1: stereo 0.5 and 0.25 give
        // 0.375.
        mono.samples[static_cast<size_t>(f)] = sum / d.channels;
    }
    s.source = std::move(mono);
}

// The source file's sample at recording sample `n` of a recording at `frequency` (looped; nearest sample).
float SourceSample(int64_t n, int frequency) {
    const auto& src = S().source;
    if (src.samples.empty()) return 0;
    // For a 48000 Hz source recorded at 16000 Hz, sample 10 reads source sample 30. The fraction
    // is cut off, and the modulo below repeats the source when it runs out.
    const int64_t at = static_cast<int64_t>(static_cast<double>(n) * src.sampleRate / frequency);
    return src.samples[static_cast<size_t>(at % static_cast<int64_t>(src.samples.size()))];
}

void Step() {
    auto& r = S().recording;
    if (!r.active || !r.clip || !r.clip->decoded) return;
    auto& buffer = r.clip->decoded->samples;
    const int64_t length = static_cast<int64_t>(buffer.size());
    // Counting from absolute time keeps rounding errors from adding up over frames. A 16000 Hz
    // recording started at 2 s has startCounter 32000; at 2.5 s, 40000 - 32000 = 8000 samples are
    // due.
    const int64_t due = std::llround(Time::time() * r.frequency) - r.startCounter;
    for (; r.written < due; ++r.written) {
        // A recording that does not loop turns inactive when a sample past its end falls due; the
        // clip keeps what was written.
        if (!r.loop && r.written >= length) {
            r.active = false;
            break;
        }
        buffer[static_cast<size_t>(r.written % length)] = SourceSample(r.written, r.frequency);
    }
}

void EnsureHook() {
    auto& s = S();
    if (ui::detail::EnsureFrameHook(s.hookToken, FramePhase::Animation, [] { Step(); })) s.recording = {};  // a new boot: nothing records
}

}  // namespace

std::vector<std::string> Microphone::devices() { return {kDeviceName}; }

void Microphone::GetDeviceCaps(const std::string& device, int& minFreq, int& maxFreq) {
    minFreq = maxFreq = 0;
    if (!Known(device)) return;
    minFreq = kMinFrequency;
    maxFreq = kMaxFrequency;
}

std::shared_ptr<AudioClip> Microphone::Start(const std::string& device, bool loop, int lengthSec, int frequency) {
    if (!Known(device)) {
        Log::Error("Microphone: no device named '" + device + "'");
        return nullptr;
    }
    if (lengthSec < 1 || lengthSec > 3600 || frequency < 8000 || frequency > 192000) {
        Log::Error("Microphone: cannot record " + std::to_string(lengthSec) + " s at " + std::to_string(frequency) + " Hz");
        return nullptr;
    }
    // Must run before the recording is set up below, because a newly installed hook clears
    // `recording`.
    EnsureHook();
    LoadSource();
    auto clip = std::make_shared<AudioClip>();
    clip->name = "Microphone";
    clip->format = "pcm";
    clip->decoded = std::make_shared<DecodedAudio>();
    clip->decoded->sampleRate = frequency;
    clip->decoded->channels = 1;
    // The largest accepted request, 3600 s at 192000 Hz, is 691200000 samples, so positions still
    // fit the int that GetPosition returns.
    clip->decoded->samples.assign(static_cast<size_t>(lengthSec) * frequency, 0.0f);
    auto& r = S().recording;
    // Drops the reference to an earlier clip; its holders keep it, but Step no longer writes to
    // it.
    r = {};
    r.clip = clip;
    r.loop = loop;
    r.frequency = frequency;
    r.startCounter = std::llround(Time::time() * frequency);
    r.active = true;
    return clip;
}

int Microphone::GetPosition(const std::string& device) {
    const auto& r = S().recording;
    if (!Known(device) || !r.active || !r.clip || !r.clip->decoded) return 0;
    const int64_t length = static_cast<int64_t>(r.clip->decoded->samples.size());
    return static_cast<int>(r.written % length);
}

void Microphone::End(const std::string& device) {
    if (!Known(device)) return;
    // The clip keeps its full length, with zeros wherever nothing was written yet.
    S().recording.active = false;
}

bool Microphone::IsRecording(const std::string& device) { return Known(device) && S().recording.active; }

void Microphone::SetSourceFile(const std::string& path) {
    S().sourceFile = path;
    // A running recording goes on with the samples already loaded, since Step does not load.
    S().sourceLoaded = false;
}

const std::string& Microphone::sourceFile() { return S().sourceFile; }

}  // namespace platform
