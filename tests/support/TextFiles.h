#pragma once
// Small helpers of the tests that run programs: a whole file as text, text as lines, a shell-quoted word.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testtext {

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One word for /bin/sh, whatever it holds (single quotes inside are closed, escaped and reopened).
inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace testtext
