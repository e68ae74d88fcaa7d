#pragma once
// Writes PNG frames on worker threads while the caller renders the next frame.
//
// Each queued frame carries its own file name, so names never depend on which worker finishes first. The
// queue is bounded: Enqueue blocks while `maxQueued` frames wait, which keeps memory flat when encoding is
// slower than rendering. WaitAll blocks until every frame queued so far is written (or failed) and reports
// the failures in queue order. The destructor waits for the queue too: no frame is dropped unless the caller
// discards it (DiscardQueued, for a sequence that was cancelled or already failed).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/PngEncoder.h"

namespace platform {

class ImageSequenceWriter {
public:
    struct Failure {
        std::string path;
        std::string reason;
    };
    struct Report {
        size_t written = 0;             // since the last WaitAll
        std::vector<Failure> failures;  // since the last WaitAll, in queue order
        double encodeSeconds = 0;       // worker time since the last WaitAll, all workers summed
        double writeSeconds = 0;
        bool ok() const { return failures.empty(); }
    };

    // threads: 1..16; maxQueued: at least 1.
    explicit ImageSequenceWriter(int threads = 2, size_t maxQueued = 8, PngOptions options = {});
    ~ImageSequenceWriter();
    ImageSequenceWriter(const ImageSequenceWriter&) = delete;
    ImageSequenceWriter& operator=(const ImageSequenceWriter&) = delete;

    // Queues `rgba` (width*height*4 bytes; rows bottom-up as read back when `bottomUp`) to be written to `path`.
    void Enqueue(std::string path, std::vector<uint8_t> rgba, int width, int height, bool bottomUp = true);
    // <folder>/<index>.png, the frame-sequence name; returns the path.
    std::string EnqueueFrame(const std::string& folder, int index, std::vector<uint8_t> rgba, int width, int height,
                             bool bottomUp = true);
    Report WaitAll();
    size_t pending() const;
    // Failures since the last WaitAll so far, without waiting.
    size_t failureCount() const;
    // Drops the frames that no worker has started; returns how many. Frames being written still finish.
    size_t DiscardQueued();

private:
    struct Job {
        uint64_t sequence;
        std::string path;
        std::vector<uint8_t> rgba;
        int width, height;
        bool bottomUp;
    };
    void Work();

    PngOptions options_;
    size_t maxQueued_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, space_, idle_;
    std::deque<Job> queue_;
    size_t running_ = 0;
    uint64_t nextSequence_ = 0;
    bool stop_ = false;
    size_t written_ = 0;
    double encodeSeconds_ = 0, writeSeconds_ = 0;
    std::vector<std::pair<uint64_t, Failure>> failures_;
    std::vector<std::thread> workers_;
};

}  // namespace platform
