#pragma once
// Watches the host calls that the system made for `_unityReloadData(<folder>)` and, as the host app does,
// turns each announced non-empty frame folder into frames.gif beside the frames. An empty folder text is the
// system's "nothing rendered" answer and is left alone.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/gif/FrameGif.h"

namespace tavimo_host {

class ReloadWatch {
public:
    using Listener = std::function<void(const std::string& folder, const FrameGifReport& report)>;
    explicit ReloadWatch(FrameGifOptions options = {}, Listener listener = {});

    // `calls`: the host's recorded calls from index seen() on ({"name", "args"} objects). Returns one report
    // per frame folder announced among them, in call order.
    std::vector<FrameGifReport> Look(const nlohmann::json& calls);
    int seen() const { return seen_; }

    // The host's frame-rate text ("15"); anything not a number in (0, 100] gives `fallback`.
    static double ParseFrameRate(const std::string& text, double fallback = 15);

private:
    FrameGifOptions options_;
    Listener listener_;
    int seen_ = 0;
};

}  // namespace tavimo_host
