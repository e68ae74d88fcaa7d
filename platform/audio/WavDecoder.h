#pragma once
// WAV (RIFF/WAVE) decoding into interleaved float samples in -1..1.
//
// Accepted: PCM 8-bit (unsigned), 16, 24 and 32-bit (signed little-endian), IEEE float 32 and 64-bit, in a
// plain or an extensible format chunk, 1 to 8 channels, 1 Hz to 384 kHz. Anything else is refused with a
// reason. The bytes are untrusted: every chunk length is checked against the data, a data chunk that claims
// more than is there is cut to what is there (whole frames only), and a file without a format chunk ahead
// of its data, or with no data chunk, is refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DecodedAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, frames * channels
    int frames() const { return channels > 0 ? static_cast<int>(samples.size() / channels) : 0; }
};

// True with `out` filled, or false with `error` saying why (and `out` empty).
bool DecodeWav(const uint8_t* data, size_t size, DecodedAudio& out, std::string& error);

// Writes 16-bit PCM WAV bytes from interleaved float samples (clamped to -1..1): for tests and tools.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int sampleRate, int channels);

}  // namespace platform
