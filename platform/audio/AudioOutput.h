#pragma once
// The engine's audio output: the sample rate and speaker mode that sources are mixed at, and what the
// listener would hear (the mix of every audible source), for tests and tools. Nothing reaches a device.
#include <vector>

namespace platform {

// Numbered as the engine numbers them; a recording takes the number as its channel count (2 for stereo).
enum class AudioSpeakerMode { Mono = 1, Stereo = 2, Quad = 3, Surround = 4, Mode5point1 = 5, Mode7point1 = 6 };

class AudioOutput {
public:
    static int sampleRate();                // 48000 unless set
    static void SetSampleRate(int rate);    // 8000..192000; other values are refused (logged)
    static AudioSpeakerMode speakerMode();  // Stereo unless set
    static void SetSpeakerMode(AudioSpeakerMode mode);
    // Channels of the mix: 1 for mono, 2 for stereo, 4, 5, 6 and 8 for the others.
    static int channels();

    // The listener's mix since the last read (interleaved, at most 10 s are kept); emptied by the read. The mix
    // is kept from the first read of a boot on (the first read answers nothing).
    static std::vector<float> ReadListener();
    // Back to 48000 Hz stereo with an empty mix (each engine boot does this).
    static void Reset();
};

}  // namespace platform
