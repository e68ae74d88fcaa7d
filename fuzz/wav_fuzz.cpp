// Arbitrary bytes as a WAV file: the decoder must never read outside them, and what it accepts must be
// consistent (a rate and channel count in range, whole frames, samples within -1..1).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/audio/WavDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::DecodedAudio out;
    std::string error;
    if (platform::DecodeWav(data, size, out, error)) {
        if (out.sampleRate < 1 || out.sampleRate > 384000 || out.channels < 1 || out.channels > 8) std::abort();
        if (out.samples.size() % static_cast<std::size_t>(out.channels) != 0) std::abort();
        if (out.samples.size() > size) std::abort();  // at least one byte per sample
        for (float s : out.samples)
            if (!(s >= -1.0f && s <= 1.0f)) std::abort();
    } else if (error.empty() || !out.samples.empty()) {
        std::abort();
    }
    return 0;
}
