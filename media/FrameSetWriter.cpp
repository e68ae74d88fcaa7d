/*
 * Captures frames from a recorder, hands them to background workers and keeps the list of files
 * handed over. QueueFrame is called once per frame, and failed() can be asked between frames. A
 * render then closes with Finish, or with Cancel when its result is not wanted; both empty the
 * list for the next render.
 */
#include "media/FrameSetWriter.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "media/CameraRecorder.h"
#include "platform/Log.h"
#include "platform/render/ImageSequenceWriter.h"

namespace Tavimo::GIF {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The steady clock does not jump when the system time is set, so the sums in Times cannot go
// backwards.
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Accepts "0.png" and "12.png"; "a1.png", "12.PNG" and "12.jpg" are left in the folder.
bool IsFrameFile(const fs::path& p) {
    if (p.extension() != ".png") return false;
    const std::string stem = p.stem().string();
    if (stem.empty()) return false;
    for (char c : stem)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

FrameSetWriter::FrameSetWriter() = default;

// Like a cancel: frames not started are dropped, the writer's destructor lets those being written finish.
FrameSetWriter::~FrameSetWriter() {
    if (writer_) writer_->DiscardQueued();
}

// A folder that cannot be listed, a missing one included, returns false, so it must exist before
// the call. A file that is already gone counts as removed.
bool FrameSetWriter::ClearFrames(const std::string& folder, std::string& why) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !IsFrameFile(it->path())) continue;
        std::error_code rm;
        fs::remove(it->path(), rm);
        if (rm) {
            why = it->path().string() + ": " + rm.message();
            return false;
        }
    }
    if (ec) {
        why = folder + ": " + ec.message();
        return false;
    }
    return true;
}

// Made by the first queued frame, which is why the other methods treat a null writer as nothing to
// wait for.
platform::ImageSequenceWriter& FrameSetWriter::Writer() {
    if (!writer_) writer_ = std::make_unique<platform::ImageSequenceWriter>(2, 4);
    return *writer_;
}

bool FrameSetWriter::QueueFrame(CameraRecorder& recorder, const std::string& file, Times& times) {
    std::vector<uint8_t> rgba;
    if (!recorder.CaptureBottomUp(true, rgba)) return false;
    times.render += recorder.lastRenderSeconds;
    times.readBack += recorder.lastReadBackSeconds;
    // Enqueue can block while the queue is full, and that time is counted as waiting.
    const auto queued = Clock::now();
    Writer().Enqueue(file, std::move(rgba), recorder.recordWidth, recorder.recordHeight, true);
    times.wait += Since(queued);
    queued_.push_back(file);
    ++times.frames;
    return true;
}

bool FrameSetWriter::failed() const { return writer_ && writer_->failureCount() > 0; }

bool FrameSetWriter::Finish(Times& times, std::string& failedFile, std::string& reason) {
    // The list is taken out first, so the next render starts with an empty one whichever way this
    // ends.
    std::vector<std::string> files = std::move(queued_);
    queued_.clear();
    if (!writer_) return true;
    // After a failure the frames not started yet are not wanted.
    if (writer_->failureCount() > 0) writer_->DiscardQueued();
    const auto t0 = Clock::now();
    const platform::ImageSequenceWriter::Report report = writer_->WaitAll();
    times.wait += Since(t0);
    times.encode += report.encodeSeconds;
    times.write += report.writeSeconds;
    if (report.ok()) return true;
    // With 0.png to 5.png queued and 3.png failed, 4.png and 5.png are removed and 0.png to 2.png
    // stay.
    const auto& failure = report.failures.front();
    failedFile = failure.path;
    reason = failure.reason;
    // Later frames may have been written beside the failed one: the folder keeps only the frames before it.
    auto it = std::find(files.begin(), files.end(), failure.path);
    if (it != files.end()) ++it;
    for (std::error_code ec; it != files.end(); ++it) fs::remove(*it, ec);
    return false;
}

void FrameSetWriter::Cancel() {
    queued_.clear();
    if (!writer_) return;
    // Discarding comes first, so the wait covers just the frames already being written.
    writer_->DiscardQueued();
    writer_->WaitAll();
}

}  // namespace Tavimo::GIF
