/*
 * Converts WAV bytes to interleaved floats and writes floats back as 16-bit PCM. DecodeWav walks
 * the chunks from byte 12, remembers the format chunk, and converts and returns at the first data
 * chunk it meets. Failures go through Fail, which empties the output and sets the reason.
 * EncodeWav16 builds a plain 44-byte header followed by the samples, in the layout that DecodeWav
 * reads.
 */
#include "platform/audio/WavDecoder.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The bytes are widened to unsigned before shifting, because a top byte of 128 or more shifted by
// 24 would not fit a signed int.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;

// Returns false so that a caller can clear the output, set the reason and leave in one statement.
bool Fail(std::string& error, DecodedAudio& out, std::string why) {
    out = {};
    error = std::move(why);
    return false;
}

}  // namespace

bool DecodeWav(const uint8_t* data, size_t size, DecodedAudio& out, std::string& error) {
    out = {};
    error.clear();
    if (!data || size < 12) return Fail(error, out, "not a WAV file: shorter than its RIFF header");
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, out, "not a WAV file: no RIFF/WAVE header");
    // The RIFF length may lie; the chunks are read within the bytes that are there.
    size_t pos = 12;
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    // With 8 bytes left the chunk header can be read, and size - body below cannot wrap under
    // zero.
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        const uint32_t length = U32(chunk + 4);
        const size_t body = pos + 8;
        const size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || available < 16) return Fail(error, out, "format chunk too short");
            const uint8_t* f = data + body;
            format = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (format == kFormatExtensible) {
                // The sub-format code sits at offset 24 of the chunk body, beyond the 16 bytes
                // checked above, so the longer layout needs its own check before the read.
                if (length < 40 || available < 40) return Fail(error, out, "extensible format chunk too short");
                format = U16(f + 24);  // the sub-format GUID starts with the format code
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, out, "data chunk before the format chunk");
            if (format != kFormatPcm && format != kFormatFloat)
                return Fail(error, out, "unsupported WAV encoding " + std::to_string(format) + " (PCM and float only)");
            const bool intOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floatOk = format == kFormatFloat && (bits == 32 || bits == 64);
            if (!intOk && !floatOk)
                return Fail(error, out, "unsupported sample size " + std::to_string(bits) + " bits");
            if (channels < 1 || channels > 8) return Fail(error, out, "unsupported channel count " + std::to_string(channels));
            if (rate < 1 || rate > 384000) return Fail(error, out, "unsupported sample rate " + std::to_string(rate));
            const size_t bytesPerSample = bits / 8;
            // For 16-bit stereo the block must be 4 bytes. Since sample size and channel count
            // were checked to be nonzero, this also rules out a division by zero below.
            if (blockAlign != bytesPerSample * channels)
                return Fail(error, out, "block size " + std::to_string(blockAlign) + " does not match the format");
            // If the chunk claims 100 bytes but 10 are there, 16-bit stereo gives 10 / 4 = 2
            // frames and the last 2 bytes are ignored.
            const size_t dataBytes = std::min<size_t>(length, available);
            const size_t frames = dataBytes / blockAlign;
            out.sampleRate = static_cast<int>(rate);
            out.channels = channels;
            out.samples.resize(frames * channels);
            const uint8_t* s = data + body;
            for (size_t i = 0; i < frames * channels; ++i, s += bytesPerSample) {
                float v = 0;
                if (format == kFormatFloat) {
                    if (bits == 32) {
                        float f;
                        // Copied bytewise because the sample may start at an address not aligned
                        // for a float.
                        std::memcpy(&f, s, 4);
                        v = f;
                    } else {
                        double d;
                        std::memcpy(&d, s, 8);
                        v = static_cast<float>(d);
                    }
                    // NaN has to go before the clamp, whose comparisons are false for NaN and
                    // would let it through. Infinities are left to the clamp and become -1 or 1.
                    if (!(v == v)) v = 0;  // NaN
                    v = std::clamp(v, -1.0f, 1.0f);
                } else if (bits == 8) {
                    // Unsigned 8-bit audio has its midpoint at 128: 0 gives -1, 128 gives 0 and
                    // 255 gives 0.9921875.
                    v = (static_cast<int>(s[0]) - 128) / 128.0f;
                } else if (bits == 16) {
                    v = static_cast<int16_t>(U16(s)) / 32768.0f;
                } else if (bits == 24) {
                    // The three bytes go into the top of 32 bits, so the shift back by 8 carries
                    // the sign down. Bytes 00 00 80 become -8388608, which is -1.0; 00 00 40
                    // become 4194304, which is 0.5.
                    int32_t x = static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 | static_cast<uint32_t>(s[1]) << 16 |
                                                     static_cast<uint32_t>(s[2]) << 24) >> 8;
                    v = x / 8388608.0f;
                } else {
                    // Divided as double so that the 32-bit value is rounded once, on the way to
                    // float.
                    v = static_cast<float>(static_cast<int32_t>(U32(s)) / 2147483648.0);
                }
                out.samples[i] = v;
            }
            return true;
        }
        // Chunks are padded to an even length.
        const size_t next = body + static_cast<size_t>(length) + (length & 1u);
        // The first test catches an offset that wrapped where size_t has 32 bits; the second ends
        // the walk at a chunk that runs past the data.
        if (next <= pos || next > size) break;
        pos = next;
    }
    if (!haveFormat) return Fail(error, out, "no format chunk");
    return Fail(error, out, "no data chunk");
}

// The caller passes whole frames; the sample count is not checked against `channels`.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int sampleRate, int channels) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF length leaves out its own 8-byte header: 4 bytes of WAVE, 24 of format chunk, 8 of
    // data header, then the data. Two mono samples give 36 + 4 = 40 in a 48-byte file.
    u32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(kFormatPcm);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(sampleRate));
    u32(static_cast<uint32_t>(sampleRate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (float v : samples) {
        const float c = std::clamp(v, -1.0f, 1.0f);
        // The sides scale differently because int16 ends at 32767: 1.0 gives 32767 and -1.0 gives
        // -32768. The cast cuts toward zero, so 0.5 gives 16383.
        u16(static_cast<uint16_t>(static_cast<int16_t>(c < 0 ? c * 32768.0f : c * 32767.0f)));
    }
    return b;
}

}  // namespace platform
