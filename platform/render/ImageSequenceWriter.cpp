/*
 * Hands PNG encoding and file writing to a fixed set of threads through a bounded queue. Enqueue
 * numbers a job and wakes a worker; Work takes it out, encodes and writes it with the lock
 * released, then records the outcome. One mutex guards the queue, the running count and the
 * totals, while three condition variables signal new work, free space and idleness. WaitAll and
 * the destructor both wait for an empty queue with no job running.
 */
#include "platform/render/ImageSequenceWriter.h"

#include <algorithm>
#include <chrono>

namespace platform {

ImageSequenceWriter::ImageSequenceWriter(int threads, size_t maxQueued, PngOptions options)
    : options_(options), maxQueued_(std::max<size_t>(1, maxQueued)) {
    const int n = std::clamp(threads, 1, 16);
    // Threads may enter Work at once, so the members it uses must already be built; workers_ is
    // declared last for that.
    for (int i = 0; i < n; ++i) workers_.emplace_back([this] { Work(); });
}

ImageSequenceWriter::~ImageSequenceWriter() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
        // Set under the lock, so a worker between testing its condition and going to sleep cannot
        // miss the wake-up.
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void ImageSequenceWriter::Enqueue(std::string path, std::vector<uint8_t> rgba, int width, int height, bool bottomUp) {
    {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [this] { return queue_.size() < maxQueued_; });
        queue_.push_back({nextSequence_++, std::move(path), std::move(rgba), width, height, bottomUp});
    }
    wake_.notify_one();
}

std::string ImageSequenceWriter::EnqueueFrame(const std::string& folder, int index, std::vector<uint8_t> rgba, int width,
                                              int height, bool bottomUp) {
    std::string path = folder + "/" + std::to_string(index) + ".png";
    Enqueue(path, std::move(rgba), width, height, bottomUp);
    return path;
}

ImageSequenceWriter::Report ImageSequenceWriter::WaitAll() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    Report r;
    r.written = written_;
    r.encodeSeconds = encodeSeconds_;
    r.writeSeconds = writeSeconds_;
    encodeSeconds_ = writeSeconds_ = 0;
    // Workers append failures as they finish, so frame 5 may stand before frame 3; the sequence
    // number restores queue order.
    std::sort(failures_.begin(), failures_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [seq, f] : failures_) r.failures.push_back(std::move(f));
    written_ = 0;
    failures_.clear();
    return r;
}

size_t ImageSequenceWriter::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

size_t ImageSequenceWriter::failureCount() const {
    std::lock_guard lock(mutex_);
    return failures_.size();
}

size_t ImageSequenceWriter::DiscardQueued() {
    size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        dropped = queue_.size();
        queue_.clear();
    }
    space_.notify_all();
    // Emptying the queue can itself make the writer idle, with no worker left to announce it.
    idle_.notify_all();
    return dropped;
}

void ImageSequenceWriter::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // Tests the queue, not stop_, so any queued jobs are finished before a worker exits.
            if (queue_.empty()) return;  // stopping
            job = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        // The slot is free before encoding starts, so up to maxQueued_ waiting frames plus one per
        // worker are held in memory.
        space_.notify_one();
        using Clock = std::chrono::steady_clock;
        std::string why;
        const auto t0 = Clock::now();
        const std::vector<uint8_t> png = EncodeRgbaPng(job.rgba, job.width, job.height, job.bottomUp, options_);
        const auto t1 = Clock::now();
        bool ok = false;
        if (png.empty()) why = "cannot encode a " + std::to_string(job.width) + "x" + std::to_string(job.height) + " image";
        else ok = WritePngFile(job.path, png, &why);
        const auto t2 = Clock::now();
        {
            std::lock_guard lock(mutex_);
            encodeSeconds_ += std::chrono::duration<double>(t1 - t0).count();
            writeSeconds_ += std::chrono::duration<double>(t2 - t1).count();
            // Lowered in the same locked section that stores the outcome, so WaitAll cannot see
            // idle before the result is counted.
            --running_;
            if (ok) ++written_;
            else failures_.push_back({job.sequence, {job.path, why}});
        }
        idle_.notify_all();
    }
}

}  // namespace platform
