/*
 * Encodes pictures and sound into an H.264/AAC MP4 on one background thread per recording. The
 * recorder turns picture stamps into frame numbers, copies the data into jobs and pushes them to a
 * queue that Worker::Run empties in order. Dispose queues a finish job and lets go of the worker,
 * which flushes the encoders, closes the file and leaves its result in a process-wide list. A
 * network-phase frame hook then calls the completions. Jobs and results cross threads under
 * separate mutexes; the libav objects are used by the worker thread alone.
 */
#include "platform/recording/MP4Recorder.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/recording/RecordingFiles.h"
#include "platform/ui/FrameHooks.h"

namespace platform::recording {

namespace {

constexpr size_t kMaxQueuedFrames = 6;  // about 20 MB at 720x1280: enough to ride out one slow encode
constexpr int kAudioBitrate = 128000;
constexpr int kEncoderThreads = 4;

// ---- completions on the main thread

struct Completed {
    // Engine boot the recorder was created in, compared at delivery with the current one.
    uint64_t generation;
    MP4Recorder::Completion fn;
    std::string path;
};
// State shared by all recorders: `mutex` guards the finished results, `workersMutex` the count of
// workers that are finishing. Workers do not read `generation`; they carry the copy taken when
// their recorder was built.
struct Main {
    std::mutex mutex;
    std::vector<Completed> completed;
    std::weak_ptr<int> hookToken;
    uint64_t generation = 0;
    std::mutex workersMutex;
    std::condition_variable workersDone;
    int workers = 0;
};
// Never destroyed: a detached worker may still be finishing while the process exits.
Main& M() {
    static Main* m = new Main;
    return *m;
}

void DeliverCompleted() {
    std::vector<Completed> ready;
    {
        std::lock_guard lock(M().mutex);
        // Swapped out under the lock and called outside it, so a completion may start or dispose a
        // recorder, and a finishing worker is not held up by it.
        ready.swap(M().completed);
    }
    for (auto& c : ready)
        if (c.generation == M().generation && c.fn) Engine::Guard("recording completion", [&] { c.fn(c.path); });
}

// Installs the delivery hook for this engine boot; completions of an earlier boot are dropped.
uint64_t EnsureDeliveryHook() {
    auto& m = M();
    // A newly installed hook opens a new generation. A recorder built in generation 3 still
    // finishes its file, but its result no longer matches 4 and its completion is skipped.
    if (ui::detail::EnsureFrameHook(m.hookToken, FramePhase::Network, [] { DeliverCompleted(); })) ++m.generation;
    return m.generation;
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// ---- the worker: encoder, muxer and its queue

struct MP4Recorder::Worker {
    int width, height, fps, rate, channels, bitrate, gop;
    std::string path;
    Completion completion;
    uint64_t generation = 0;

    struct Job {
        enum Kind { Frame, Samples, Finish } kind;
        std::vector<uint8_t> pixels;
        bool bottomUp = false;
        // The unit depends on the kind: a frame number for Frame, nanoseconds for Samples.
        int64_t pts = 0;
        std::vector<float> samples;
    };
    // Guards `jobs` and `queuedFrames`. `wake` tells the worker that a job has come, `space` tells
    // a waiting caller that a picture has left the queue.
    std::mutex mutex;
    std::condition_variable wake, space;
    std::deque<Job> jobs;
    size_t queuedFrames = 0;

    // Worker-only state.
    AVFormatContext* fmt = nullptr;
    AVCodecContext* venc = nullptr;
    AVCodecContext* aenc = nullptr;
    AVStream* vstream = nullptr;
    AVStream* astream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* vframe = nullptr;
    AVFrame* aframe = nullptr;
    AVPacket* packet = nullptr;
    std::vector<float> audioPending;  // interleaved, waiting for a whole encoder frame
    // In samples per channel; -1 until the first samples arrive.
    int64_t audioPts = -1;
    bool headerWritten = false;
    std::string error;

    // Pictures wait here, blocking the committing thread, while kMaxQueuedFrames are queued. Sound
    // and the finish job do not wait, and one queue keeps the kinds in the order they were pushed.
    void Push(Job job) {
        std::unique_lock lock(mutex);
        if (job.kind == Job::Frame) {
            space.wait(lock, [&] { return queuedFrames < kMaxQueuedFrames; });
            ++queuedFrames;
        }
        jobs.push_back(std::move(job));
        wake.notify_one();
    }

    void Run() {
        // A failed open does not end the thread: the loop still has to empty the queue, or callers
        // waiting for space would hang, and the finish job still has to lead to a completion.
        if (!Open()) Close(false);
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
                if (job.kind == Job::Frame) {
                    // The slot is freed when the picture leaves the queue, not when it is encoded,
                    // so one more picture than the limit can be in memory.
                    --queuedFrames;
                    space.notify_one();
                }
            }
            // Nothing can follow the finish job, because Dispose sets disposed_ before pushing it
            // and both commit methods check that flag.
            if (job.kind == Job::Finish) break;
            if (!error.empty()) continue;  // failed: drain until the finish
            if (job.kind == Job::Frame) EncodeFrame(job);
            else AddSamples(job);
        }
        bool ok = error.empty();
        if (ok) ok = Finish();
        // Closed before the removal below, so the partial file is no longer open when it is
        // deleted.
        Close(ok);
        if (!ok) {
            Log::Error("MP4 recorder: " + path + " not written: " + error);
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
        {
            std::lock_guard lock(M().mutex);
            M().completed.push_back({generation, std::move(completion), ok ? path : std::string()});
        }
        // Lowered after the result is queued, so once WaitForWorkers sees zero the results of the
        // counted workers are ready for delivery. The two mutexes are not held together.
        std::lock_guard lock(M().workersMutex);
        --M().workers;
        M().workersDone.notify_all();
    }

    // Keeps the first error, since later ones tend to follow from it, and returns false so that
    // callers can write `return Fail(...)`.
    bool Fail(const std::string& what, int code = 0) {
        if (error.empty()) error = code ? what + ": " + AvError(code) : what;
        return false;
    }

    bool Open() {
        int rc = avformat_alloc_output_context2(&fmt, nullptr, "mp4", path.c_str());
        if (rc < 0 || !fmt) return Fail("no MP4 muxer", rc);
        const AVCodec* vcodec = avcodec_find_encoder_by_name("libx264");
        if (!vcodec) return Fail("no libx264 encoder");
        venc = avcodec_alloc_context3(vcodec);
        venc->width = width;
        venc->height = height;
        // One tick per frame, so a picture's pts is simply its frame number.
        venc->time_base = {1, fps};
        venc->framerate = {fps, 1};
        venc->pix_fmt = AV_PIX_FMT_YUV420P;
        venc->bit_rate = bitrate;
        // The interval is in seconds and the encoder counts frames: 2 at 30 fps gives 60. Using
        // the same number as minimum and maximum fixes the spacing.
        venc->gop_size = gop * fps;
        venc->keyint_min = gop * fps;
        // Without B-frames, packets leave the encoder in display order.
        venc->max_b_frames = 0;
        venc->thread_count = kEncoderThreads;
        // MP4 stores the codec headers once in the file header instead of in the stream; the
        // encoder must know this before it is opened.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(venc->priv_data, "preset", "veryfast", 0);
        // Keyframes exactly every gop frames: no extra ones at scene cuts.
        av_opt_set(venc->priv_data, "x264-params", "scenecut=0", 0);
        if ((rc = avcodec_open2(venc, vcodec, nullptr)) < 0) return Fail("opening libx264", rc);
        vstream = avformat_new_stream(fmt, nullptr);
        avcodec_parameters_from_context(vstream->codecpar, venc);
        vstream->time_base = venc->time_base;
        vstream->avg_frame_rate = {fps, 1};
        vstream->r_frame_rate = {fps, 1};

        if (channels > 0) {
            const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
            if (!acodec) return Fail("no AAC encoder");
            aenc = avcodec_alloc_context3(acodec);
            // Planar float, one plane per channel, which is why SendAudio separates the
            // interleaved input.
            aenc->sample_fmt = AV_SAMPLE_FMT_FLTP;
            aenc->sample_rate = rate;
            av_channel_layout_default(&aenc->ch_layout, channels);
            aenc->bit_rate = kAudioBitrate;
            aenc->time_base = {1, rate};
            if (fmt->oformat->flags & AVFMT_GLOBALHEADER) aenc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if ((rc = avcodec_open2(aenc, acodec, nullptr)) < 0) return Fail("opening the AAC encoder", rc);
            astream = avformat_new_stream(fmt, nullptr);
            avcodec_parameters_from_context(astream->codecpar, aenc);
            astream->time_base = aenc->time_base;
            aframe = av_frame_alloc();
            aframe->format = aenc->sample_fmt;
            // frame_size is known once the encoder is open; 0 means it accepts varying sizes, and
            // 1024 is used then. AddSamples and Finish repeat this choice and must match the
            // buffer allocated here.
            aframe->nb_samples = aenc->frame_size > 0 ? aenc->frame_size : 1024;
            aframe->sample_rate = rate;
            av_channel_layout_copy(&aframe->ch_layout, &aenc->ch_layout);
            if ((rc = av_frame_get_buffer(aframe, 0)) < 0) return Fail("audio frame", rc);
        }

        sws = sws_alloc_context();
        av_opt_set_int(sws, "srcw", width, 0);
        av_opt_set_int(sws, "srch", height, 0);
        av_opt_set_int(sws, "src_format", AV_PIX_FMT_RGBA, 0);
        av_opt_set_int(sws, "dstw", width, 0);
        av_opt_set_int(sws, "dsth", height, 0);
        av_opt_set_int(sws, "dst_format", AV_PIX_FMT_YUV420P, 0);
        av_opt_set_int(sws, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(sws, "threads", kEncoderThreads, 0);
        if ((rc = sws_init_context(sws, nullptr, nullptr)) < 0) return Fail("colour conversion", rc);
        vframe = av_frame_alloc();
        vframe->format = AV_PIX_FMT_YUV420P;
        vframe->width = width;
        vframe->height = height;
        if ((rc = av_frame_get_buffer(vframe, 0)) < 0) return Fail("video frame", rc);
        packet = av_packet_alloc();

        if ((rc = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return Fail("opening " + path, rc);
        // Written after both streams are described. The muxer may change the streams' time bases
        // here, so Drain rescales each packet.
        if ((rc = avformat_write_header(fmt, nullptr)) < 0) return Fail("writing the MP4 header", rc);
        headerWritten = true;
        return true;
    }

    bool Drain(AVCodecContext* enc, AVStream* stream) {
        for (;;) {
            const int rc = avcodec_receive_packet(enc, packet);
            // Both are normal ends: EAGAIN means the encoder wants more input, EOF that a flush
            // has given its last packet.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return Fail("encoding", rc);
            // From encoder ticks to stream ticks: at 30 fps, with a stream time base of 1/15360,
            // frame 1 becomes 512.
            av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, ready for the next
            // receive; the muxer orders picture and sound packets by time.
            const int wrc = av_interleaved_write_frame(fmt, packet);
            if (wrc < 0) return Fail("writing " + path, wrc);
        }
    }

    void EncodeFrame(Job& job) {
        // The encoder may still hold the previous picture's buffer; in that case the frame gets a
        // new one rather than being overwritten.
        int rc = av_frame_make_writable(vframe);
        if (rc < 0) {
            Fail("video frame", rc);
            return;
        }
        const int stride = width * 4;
        // A bottom-up picture is flipped without a copy by starting at its last row and stepping
        // backwards. At width 4 and height 3 the stride is 16 bytes, so rows are read from 32, 16
        // and 0.
        const uint8_t* src[4] = {job.bottomUp ? job.pixels.data() + static_cast<size_t>(stride) * (height - 1) : job.pixels.data(), nullptr,
                                 nullptr, nullptr};
        const int srcStride[4] = {job.bottomUp ? -stride : stride, 0, 0, 0};
        sws_scale(sws, src, srcStride, 0, height, vframe->data, vframe->linesize);
        vframe->pts = job.pts;
        if ((rc = avcodec_send_frame(venc, vframe)) < 0) {
            Fail("encoding a frame", rc);
            return;
        }
        Drain(venc, vstream);
    }

    // Encodes the next `samples` values per channel from audioPending, advances the sound position
    // by that many and removes what was used. If fewer are pending, the rest is silence.
    bool SendAudio(int samples) {
        int rc = av_frame_make_writable(aframe);
        if (rc < 0) return Fail("audio frame", rc);
        aframe->nb_samples = samples;
        for (int c = 0; c < channels; ++c) {
            float* plane = reinterpret_cast<float*>(aframe->data[c]);
            for (int i = 0; i < samples; ++i) {
                // Interleaved position: in stereo, sample 2 of channel 1 is at 2 * 2 + 1 = 5.
                const size_t at = static_cast<size_t>(i) * channels + c;
                plane[i] = at < audioPending.size() ? audioPending[at] : 0.0f;
            }
        }
        aframe->pts = audioPts;
        audioPts += samples;
        const size_t used = std::min(audioPending.size(), static_cast<size_t>(samples) * channels);
        audioPending.erase(audioPending.begin(), audioPending.begin() + static_cast<std::ptrdiff_t>(used));
        if ((rc = avcodec_send_frame(aenc, aframe)) < 0) return Fail("encoding sound", rc);
        return Drain(aenc, astream);
    }

    void AddSamples(Job& job) {
        if (!aenc) return;
        if (audioPts < 0) {
            // The first samples end at their stamp: the sound starts where they began.
            const int64_t frames = static_cast<int64_t>(job.samples.size() / channels);
            // At 48000 Hz, 1024 frames stamped at one second start at 48000 - 1024 = 46976; a
            // start before zero is moved to 0. Later stamps are not used: the position then
            // advances by the samples encoded, so a gap in delivery leaves no gap in the track.
            audioPts = std::max<int64_t>(0, std::llround(job.pts * static_cast<double>(rate) / 1e9) - frames);
        }
        audioPending.insert(audioPending.end(), job.samples.begin(), job.samples.end());
        const size_t block = static_cast<size_t>(aenc->frame_size > 0 ? aenc->frame_size : 1024);
        // In stereo with a block of 1024, encoding starts once 2048 floats are pending, and the
        // remainder waits for the next job or for Finish.
        while (audioPending.size() >= block * channels)
            if (!SendAudio(static_cast<int>(block))) return;
    }

    bool Finish() {
        if (aenc) {
            if (!audioPending.empty()) {
                const int left = static_cast<int>(audioPending.size() / channels);
                // An encoder that accepts a short last frame gets exactly what is left; otherwise
                // a whole block is sent and SendAudio pads it with silence.
                const bool small = aenc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
                if (!SendAudio(small ? left : (aenc->frame_size > 0 ? aenc->frame_size : 1024))) return false;
            }
            // A null frame starts the flush, and Drain then collects the packets the encoder was
            // still holding.
            avcodec_send_frame(aenc, nullptr);
            if (!Drain(aenc, astream)) return false;
        }
        avcodec_send_frame(venc, nullptr);
        if (!Drain(venc, vstream)) return false;
        // Comes after both flushes because the trailer completes the MP4's index of the written
        // packets; without it players cannot open the file.
        const int rc = av_write_trailer(fmt);
        if (rc < 0) return Fail("finishing " + path, rc);
        return true;
    }

    // Copes with a worker that was only partly opened and with a second call: the free functions
    // accept null, and the pointers end up null. The file handle is closed first because it hangs
    // on the format context.
    void Close(bool) {
        if (fmt && fmt->pb) avio_closep(&fmt->pb);
        if (fmt) avformat_free_context(fmt);
        fmt = nullptr;
        avcodec_free_context(&venc);
        avcodec_free_context(&aenc);
        av_frame_free(&vframe);
        av_frame_free(&aframe);
        av_packet_free(&packet);
        sws_freeContext(sws);
        sws = nullptr;
    }
};

MP4Recorder::MP4Recorder(int width, int height, int frameRate, int sampleRate, int channelCount, Completion completion, int bitrate,
                         int keyframeInterval)
    : width_(width), height_(height), frameRate_(frameRate), sampleRate_(sampleRate), channelCount_(channelCount) {
    auto refuse = [](const std::string& why) { throw std::invalid_argument("MP4 recorder: " + why); };
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        refuse("size " + std::to_string(width) + "x" + std::to_string(height) + " out of range");
    // YUV420P stores colour at half width and half height, so both sides must be even.
    if (width % 2 || height % 2) refuse("odd size " + std::to_string(width) + "x" + std::to_string(height));
    if (frameRate < 1 || frameRate > 240) refuse("frame rate " + std::to_string(frameRate));
    if (channelCount < 0 || channelCount > 8) refuse("channel count " + std::to_string(channelCount));
    if (channelCount > 0 && (sampleRate < 8000 || sampleRate > 192000)) refuse("sample rate " + std::to_string(sampleRate));
    if (bitrate <= 0 || keyframeInterval <= 0) refuse("bitrate and keyframe interval must be positive");
    if (channelCount == 0) sampleRate_ = 0;
    path_ = detail::NewRecordingPath(".mp4");
    worker_ = std::make_shared<Worker>();
    auto& w = *worker_;
    // The worker's settings are filled in before its thread starts, so Run can read them without
    // the lock.
    w.width = width;
    w.height = height;
    w.fps = frameRate;
    w.rate = sampleRate_;
    w.channels = channelCount;
    w.bitrate = bitrate;
    w.gop = keyframeInterval;
    w.path = path_;
    w.completion = std::move(completion);
    w.generation = EnsureDeliveryHook();
    // The encoders' statistics and notices would flood the log; errors still reach stderr.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    // The thread holds its own reference, so the worker outlives the recorder and Dispose need not
    // join it.
    std::thread([worker = worker_] { worker->Run(); }).detach();
}

MP4Recorder::~MP4Recorder() { Dispose(); }

bool MP4Recorder::WantsFrame(int64_t timestampNs) const {
    if (disposed_) return false;
    // The stamp is rounded to the nearest frame number. At 30 fps, 40 ms gives 1 and 45 ms also
    // gives 1, so the second is refused; 50 ms gives 2.
    return std::llround(timestampNs * static_cast<double>(frameRate_) / 1e9) > lastPts_;
}

void MP4Recorder::CommitFrame(const uint8_t* rgba, bool bottomUp, int64_t timestampNs) {
    if (disposed_ || !rgba) return;
    const int64_t pts = std::llround(timestampNs * static_cast<double>(frameRate_) / 1e9);
    // Keeps frame numbers strictly rising, as the encoder requires, even for a caller that did not
    // ask WantsFrame first.
    if (pts <= lastPts_) return;
    lastPts_ = pts;
    Worker::Job job{Worker::Job::Frame, {}, bottomUp, pts, {}};
    // Copied, so the caller may reuse its buffer as soon as this returns.
    job.pixels.assign(rgba, rgba + static_cast<size_t>(width_) * height_ * 4);
    worker_->Push(std::move(job));
}

void MP4Recorder::CommitSamples(const float* samples, size_t count, int64_t timestampNs) {
    if (disposed_ || channelCount_ == 0 || !samples || count == 0) return;
    // Cuts an incomplete last frame, so the worker's interleaving stays aligned: 7 stereo floats
    // become 6.
    count -= count % static_cast<size_t>(channelCount_);
    Worker::Job job{Worker::Job::Samples, {}, false, timestampNs, {}};
    job.samples.assign(samples, samples + count);
    worker_->Push(std::move(job));
}

void MP4Recorder::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    {
        std::lock_guard lock(M().workersMutex);
        // Raised before the finish job is pushed; otherwise a quick worker could lower the count
        // first.
        ++M().workers;
    }
    worker_->Push({Worker::Job::Finish, {}, false, 0, {}});
    worker_.reset();
}

// Counts recorders from their Dispose on, so one still recording is not waited for. Returns false
// if the time runs out first.
bool MP4Recorder::WaitForWorkers(double seconds) {
    std::unique_lock lock(M().workersMutex);
    return M().workersDone.wait_for(lock, std::chrono::duration<double>(seconds), [] { return M().workers == 0; });
}

}  // namespace platform::recording
