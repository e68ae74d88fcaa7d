#pragma once
// Reads a recorded video back through the ffprobe and ffmpeg command lines: stream facts, keyframe places and
// one decoded frame as RGB rows (top-down).
#include <array>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "tests/support/TextFiles.h"

namespace mediaprobe {

inline std::string Run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

using testtext::Quote;

// ffprobe's streams and format as JSON (null when ffprobe refuses the file).
inline nlohmann::json Streams(const std::string& file) {
    const std::string out = Run("ffprobe -v error -count_frames -show_streams -show_format -of json " + Quote(file) + " 2>/dev/null");
    auto j = nlohmann::json::parse(out, nullptr, false);
    return j.is_discarded() ? nlohmann::json() : j;
}

inline const nlohmann::json* Stream(const nlohmann::json& probe, const std::string& type) {
    if (!probe.contains("streams")) return nullptr;
    for (const auto& s : probe["streams"])
        if (s.value("codec_type", "") == type) return &s;
    return nullptr;
}

// Indices of the video frames that are keyframes, in decode order.
inline std::vector<int> KeyframeIndices(const std::string& file) {
    const std::string out =
        Run("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 " + Quote(file) + " 2>/dev/null");
    std::vector<int> keys;
    int index = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '1' || out[i] == '0') {
            if (out[i] == '1') keys.push_back(index);
            ++index;
        }
    }
    return keys;
}

// Frame `n` decoded to RGB24 (width*height*3 bytes, rows top-down); empty on failure.
inline std::vector<uint8_t> FrameRgb(const std::string& file, int n, const std::filesystem::path& scratch) {
    const std::string raw = (scratch / ("frame_" + std::to_string(n) + ".rgb")).string();
    const std::string cmd = "ffmpeg -v error -y -i " + Quote(file) + " -vf " + Quote("select=eq(n\\," + std::to_string(n) + ")") +
                            " -vframes 1 -f rawvideo -pix_fmt rgb24 " + Quote(raw) + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace mediaprobe
