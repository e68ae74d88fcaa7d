#pragma once
// The microphone stand-in. Its one device records from a WAV file that the desktop host names
// (SetSourceFile; looped, mixed to mono and resampled to the recording's frequency) or, without a file or
// when the file does not decode (logged once), silence. It always delivers: a started recording's position
// moves on with engine time from the next frame on.
//
// A recording is a clip of lengthSec x frequency mono samples, written in place as engine time passes
// (in the animation phase); a looping one wraps to its start, any other ends when full. Starting a device
// that records already starts it again with a new clip. A device name that is empty is the default device;
// an unknown name starts nothing (logged) and answers 0 and false.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetTypes.h"

namespace platform {

class Microphone {
public:
    static std::vector<std::string> devices();
    // The frequencies the device records at (16000..48000 for the stand-in; 0 and 0 for an unknown device).
    static void GetDeviceCaps(const std::string& device, int& minFreq, int& maxFreq);
    // Null for an unknown device, a length outside 1..3600 s or a frequency outside 8000..192000 Hz.
    static std::shared_ptr<AudioClip> Start(const std::string& device, bool loop, int lengthSec, int frequency);
    // The next sample to be written into the recording clip (0 when the device does not record).
    static int GetPosition(const std::string& device);
    static void End(const std::string& device);
    static bool IsRecording(const std::string& device);

    // The desktop host's choice of what the microphone hears ("" for silence). Kept across engine boots.
    static void SetSourceFile(const std::string& path);
    static const std::string& sourceFile();
};

}  // namespace platform
