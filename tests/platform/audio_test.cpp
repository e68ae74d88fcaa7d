// Audio: WAV decoding of untrusted bytes, playback on engine time, the per-source tap and the listener's
// mix, and the microphone stand-in.
#include "platform/EngineFixture.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/Object.h"
#include "platform/SceneData.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/WavDecoder.h"

namespace {

using namespace platform;

// A WAV file made by hand: a format chunk (16 or 40 bytes), optional extra chunks, then data.
struct WavBytes {
    // Goes into the format chunk's tag, or, when extensible is set, into the first two bytes of
    // the sub-format, while the tag itself becomes 0xFFFE.
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    // Added to the block size field alone. The byte rate still follows from rate, channels and
    // bits, so a nonzero value makes that one field disagree with the rest.
    int blockAlignDelta = 0;
    bool extensible = false;
    bool dataFirst = false;
    int dataLengthDelta = 0;  // the data chunk's length field claims this many more bytes
    // Must bring its own tag, length and pad byte, since Build copies it verbatim. With dataFirst
    // set it is left out.
    std::vector<uint8_t> extraChunk;  // a chunk placed before the data, as given
    std::vector<uint8_t> data;

    // Assembles the bytes in file order. With the defaults the headers take 12 (RIFF) + 8 + 16
    // (format chunk) + 8 (data header) = 44 bytes, and the truncation cases further down cut at
    // offsets counted from this layout.
    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> b;
        // WAV fields are little-endian, so the low byte goes first: 0xFFFE is stored as FE FF.
        auto u16 = [&](uint16_t v) { b.push_back(v & 0xff), b.push_back(v >> 8); };
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
        };
        auto fmt = [&] {
            tag("fmt ");
            u32(extensible ? 40 : 16);
            u16(extensible ? 0xFFFE : format);
            u16(channels);
            u32(rate);
            u32(rate * channels * bits / 8);
            // The size of one frame in bytes: 16-bit stereo gives 2 * 16 / 8 = 4.
            u16(static_cast<uint16_t>(channels * bits / 8 + blockAlignDelta));
            u16(bits);
            if (extensible) {
                // The extension's own length: 2 bytes of valid bits, 4 of channel mask and 16 of
                // sub-format make 22. With the 16 basic bytes and this 2-byte field that is the 40
                // declared above.
                u16(22);
                u16(bits);
                u32(0);
                u16(format);
                // The rest of the 16-byte sub-format stays zero, so the extensible case decodes
                // only if the decoder goes by the leading format code.
                for (int i = 0; i < 14; ++i) b.push_back(0);
            }
        };
        auto dat = [&] {
            tag("data");
            // The sum is taken as signed int, so a negative delta can shorten the claim too. The
            // real bytes are appended unchanged: 6 bytes with a delta of 1000 claim 1006.
            u32(static_cast<uint32_t>(static_cast<int>(data.size()) + dataLengthDelta));
            b.insert(b.end(), data.begin(), data.end());
        };
        tag("RIFF");
        u32(0);  // decoders must not trust it
        tag("WAVE");
        if (dataFirst) {
            dat();
            fmt();
        } else {
            fmt();
            b.insert(b.end(), extraChunk.begin(), extraChunk.end());
            dat();
        }
        return b;
    }
};

// Packs each value into its low bytes, lowest first. The cast to unsigned before the shift keeps
// the two's complement pattern, so -1 in 3 bytes becomes FF FF FF. Values that don't fit lose
// their high bits silently.
std::vector<uint8_t> Le(std::initializer_list<int64_t> values, int bytes) {
    std::vector<uint8_t> out;
    for (int64_t v : values)
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return out;
}
// Copies the values' in-memory representation, so the result has the host's byte order and matches
// WAV on a little-endian host. Callers name F, because it picks the sample width.
template <class F>
std::vector<uint8_t> Raw(std::initializer_list<F> values) {
    std::vector<uint8_t> out;
    for (F v : values) {
        uint8_t b[sizeof(F)];
        std::memcpy(b, &v, sizeof(F));
        out.insert(out.end(), b, b + sizeof(F));
    }
    return out;
}

// Integer samples are expected as value / 2^(bits - 1), so the lowest code gives exactly -1 and
// the highest stays just under 1. 8-bit samples are unsigned around 128: 64 becomes (64 - 128) /
// 128 = -0.5.
TEST(WavDecoderTest, DecodesEverySupportedEncoding) {
    struct Case {
        const char* name;
        WavBytes wav;
        std::vector<float> expected;
    };
    std::vector<Case> cases;
    {
        WavBytes w;
        w.bits = 8;
        w.data = {0, 128, 255, 64};
        cases.push_back({"pcm8 unsigned", w, {-1.0f, 0.0f, 127 / 128.0f, -0.5f}});
    }
    {
        WavBytes w;
        w.data = Le({-32768, 0, 16384, 32767}, 2);
        cases.push_back({"pcm16", w, {-1.0f, 0.0f, 0.5f, 32767 / 32768.0f}});
    }
    {
        WavBytes w;
        w.bits = 24;
        // The -1 checks the sign: read without extension, FF FF FF would be 16777215 and decode to
        // nearly 2.
        w.data = Le({-8388608, 4194304, -1}, 3);
        cases.push_back({"pcm24 sign-extended", w, {-1.0f, 0.5f, -1 / 8388608.0f}});
    }
    {
        WavBytes w;
        w.bits = 32;
        w.data = Le({-2147483648LL, 1073741824}, 4);
        cases.push_back({"pcm32", w, {-1.0f, 0.5f}});
    }
    {
        WavBytes w;
        w.format = 3;
        w.bits = 32;
        // 3.0 lies outside the sample range and has to come out as 1.0, which integer encodings
        // can't exercise.
        w.data = Raw<float>({0.25f, -0.75f, 3.0f});
        cases.push_back({"float32, clamped", w, {0.25f, -0.75f, 1.0f}});
    }
    {
        WavBytes w;
        w.format = 3;
        w.bits = 64;
        w.data = Raw<double>({0.125, -1.0});
        cases.push_back({"float64", w, {0.125f, -1.0f}});
    }
    {
        WavBytes w;
        w.extensible = true;
        w.channels = 2;
        w.data = Le({16384, -16384, 0, 32767}, 2);
        cases.push_back({"extensible stereo pcm16", w, {0.5f, -0.5f, 0.0f, 32767 / 32768.0f}});
    }
    {
        WavBytes w;
        // The length field says 3, but chunks start at even offsets, so a fourth byte follows. A
        // decoder that skipped just 3 would land on the pad byte and misread the data tag.
        w.extraChunk = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd length, padded
        w.data = Le({16384}, 2);
        cases.push_back({"odd chunk before the data", w, {0.5f}});
    }
    {
        WavBytes w;
        w.channels = 2;
        w.dataLengthDelta = 1000;
        // Six bytes are present although the header claims 1006. A stereo frame takes 4, so the
        // pair is decoded and the trailing 100, which has no right channel, is dropped.
        w.data = Le({16384, -16384, 100}, 2);  // one whole frame and half of the next
        cases.push_back({"data length lying past the end: whole frames only", w, {0.5f, -0.5f}});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = c.wav.Build();
        DecodedAudio out;
        std::string error;
        ASSERT_TRUE(DecodeWav(bytes.data(), bytes.size(), out, error)) << error;
        EXPECT_EQ(out.sampleRate, static_cast<int>(c.wav.rate));
        EXPECT_EQ(out.channels, c.wav.channels);
        ASSERT_EQ(out.samples.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(out.samples[i], c.expected[i], 1e-6) << i;
    }
}

TEST(WavDecoderTest, RefusesWhatItCannotDecodeAndSaysWhy) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Starts from a valid mono 16-bit file and applies one change, so the reason reported can be
    // traced to that change.
    auto with = [](auto change) {
        WavBytes w;
        w.data = Le({1, 2, 3, 4}, 2);
        change(w);
        return w.Build();
    };
    // The non-RIFF case is 44 bytes long so that it passes the length check and fails on the tags.
    // Float16 just switches the format to 3 and keeps the default 16 bits.
    std::vector<Case> cases = {
        {"empty", {}, "shorter than its RIFF header"},
        {"not RIFF", std::vector<uint8_t>(44, 'x'), "no RIFF/WAVE header"},
        {"ADPCM", with([](WavBytes& w) { w.format = 2; }), "unsupported WAV encoding 2"},
        {"12-bit", with([](WavBytes& w) { w.bits = 12; }), "unsupported sample size 12"},
        {"float16", with([](WavBytes& w) { w.format = 3; }), "unsupported sample size 16"},
        {"no channels", with([](WavBytes& w) { w.channels = 0; }), "unsupported channel count 0"},
        {"nine channels", with([](WavBytes& w) { w.channels = 9; }), "unsupported channel count 9"},
        {"rate 0", with([](WavBytes& w) { w.rate = 0; }), "unsupported sample rate 0"},
        {"lying block size", with([](WavBytes& w) { w.blockAlignDelta = 7; }), "block size"},
        {"data before format", with([](WavBytes& w) { w.dataFirst = true; }), "data chunk before the format chunk"},
    };
    {
        auto b = with([](WavBytes&) {});
        b.resize(12 + 8 + 10);  // cut inside the format chunk
        cases.push_back({"truncated format chunk", b, "format chunk too short"});
    }
    {
        auto b = with([](WavBytes&) {});
        // 12 + 8 + 16 = 36 bytes, which ends exactly where the data tag would begin.
        b.resize(12 + 8 + 16);  // the format chunk and nothing after it
        cases.push_back({"no data chunk", b, "no data chunk"});
    }
    {
        // The chunk claims 0x7fffffff bytes. A valid data chunk does follow it, but lies inside
        // the claimed length, so the decoder must report it as absent and must not scan on for the
        // tag.
        auto b = with([](WavBytes& w) { w.extraChunk = {'j', 'u', 'n', 'k', 0xff, 0xff, 0xff, 0x7f}; });
        cases.push_back({"chunk length past the end", b, "no data chunk"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedAudio out;
        // A leftover sample from an earlier use: a refused decode has to clear the output, not
        // just leave it alone.
        out.samples = {1};
        std::string error;
        EXPECT_FALSE(DecodeWav(c.bytes.data(), c.bytes.size(), out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(out.samples.empty());
    }
}

// Builds an encoded clip whose samples all have the same value, so its level does not depend on
// playback position or resampling. It carries only bytes; decoding is left to the source that
// plays it.
std::shared_ptr<AudioClip> Clip(int rate, int channels, int frames, float value = 0.5f) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "clip";
    clip->format = "wav";
    clip->bytes = EncodeWav16(std::vector<float>(static_cast<size_t>(frames) * channels, value), rate, channels);
    return clip;
}

class AudioSourceTest : public EngineTest {};

TEST_F(AudioSourceTest, OutputDefaultsAndSettings) {
    EXPECT_EQ(AudioOutput::sampleRate(), 48000);
    EXPECT_EQ(AudioOutput::speakerMode(), AudioSpeakerMode::Stereo);
    EXPECT_EQ(static_cast<int>(AudioOutput::speakerMode()), 2);
    EXPECT_EQ(AudioOutput::channels(), 2);
    AudioOutput::SetSampleRate(44100);
    // The refusal keeps the 44100 set just before and does not fall back to the default.
    AudioOutput::SetSampleRate(100);  // refused
    EXPECT_EQ(AudioOutput::sampleRate(), 44100);
    AudioOutput::SetSpeakerMode(AudioSpeakerMode::Mono);
    EXPECT_EQ(AudioOutput::channels(), 1);
    Engine::Boot();  // a new boot starts from the defaults
    EXPECT_EQ(AudioOutput::sampleRate(), 48000);
    EXPECT_EQ(AudioOutput::channels(), 2);
}

TEST_F(AudioSourceTest, RegisteredWithItsFieldsAndAddableAtRunTime) {
    const TypeInfo* t = TypeRegistry::Find("AudioSource");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> names;
    t->ForEachField([&](const FieldInfo& f) { names.push_back(f.name); });
    // Checks presence only, so further fields can be registered without touching this test.
    for (const char* n : {"clip", "loop", "mute", "volume", "playOnAwake"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    auto* go = GameObject::Create("Speaker");
    // Adding by name gives a base pointer; the cast proves that the registry built the real type,
    // and it also yields null if nothing was added.
    EXPECT_NE(dynamic_cast<AudioSource*>(go->AddComponent("AudioSource")), nullptr);
}

// Positions after n frames of 1/30 s: 1600 output samples a frame at 48 kHz, scaled to the clip's rate.
TEST_F(AudioSourceTest, PositionFollowsEngineTimeAndLoops) {
    struct Case {
        const char* name;
        int clipRate, clipFrames;
        bool loop;
        int frames;
        bool playing;
        int position;
    };
    // At 48 kHz, 3 frames are 4800 samples, and a 24 kHz clip moves half as far, 2400. The
    // 16000-sample clip lasts exactly 10 frames: after 9 it stands at 14400, after 10 it has ended
    // and is back at 0. Looped for 13 frames, it reaches 20800 - 16000 = 4800.
    const Case cases[] = {
        {"three frames", 48000, 48000, false, 3, true, 4800},
        {"half-rate clip", 24000, 48000, false, 3, true, 2400},
        {"end of a one-shot rewinds", 48000, 16000, false, 10, false, 0},
        {"just before the end", 48000, 16000, false, 9, true, 14400},
        {"a loop wraps", 48000, 16000, true, 13, true, (13 * 1600) % 16000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = GameObject::Create(c.name)->AddComponent<AudioSource>();
        s->clip = Clip(c.clipRate, 1, c.clipFrames);
        s->loop = c.loop;
        s->Play();
        // Play alone does not move the position; it advances with engine steps.
        EXPECT_EQ(s->timeSamples(), 0);
        Engine::StepFrames(c.frames);
        EXPECT_EQ(s->isPlaying(), c.playing);
        EXPECT_EQ(s->timeSamples(), c.position);
    }
}

TEST_F(AudioSourceTest, StopRewindsPauseKeepsAndSetTimeSamplesClamps) {
    auto* s = GameObject::Create("S")->AddComponent<AudioSource>();
    s->clip = Clip(48000, 1, 48000);
    s->Play();
    Engine::StepFrames(2);
    s->Pause();
    // These two frames must add nothing: the position stays at 2 * 1600 = 3200, and the next Play
    // resumes there and reaches 4800 one frame later.
    Engine::StepFrames(2);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 3200);
    s->Play();
    Engine::StepFrames(1);
    EXPECT_EQ(s->timeSamples(), 4800);
    s->Stop();
    EXPECT_EQ(s->timeSamples(), 0);
    // Seeking works on a stopped source too. The upper bound is the last sample, 48000 - 1, not
    // the clip's length.
    s->SetTimeSamples(1000000);
    EXPECT_EQ(s->timeSamples(), 47999);
    s->SetTimeSamples(-5);
    EXPECT_EQ(s->timeSamples(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeAndUndecodableClips) {
    auto tmpl = GameObject::CreateTemplate("Speaker");
    auto* src = tmpl->AddComponent<AudioSource>();
    src->clip = Clip(48000, 1, 48000);
    EXPECT_FALSE(src->isPlaying()) << "templates get no engine calls";
    // playOnAwake is never set here, so the copy playing at once also checks that it defaults to
    // true.
    GameObject* copy = Instantiate(tmpl.get());
    EXPECT_TRUE(copy->GetComponent<AudioSource>()->isPlaying());

    LogCapture log;
    auto* bad = GameObject::Create("Bad")->AddComponent<AudioSource>();
    bad->clip = std::make_shared<AudioClip>();
    bad->clip->name = "song";
    bad->clip->format = "mp3";
    bad->clip->bytes = {1, 2, 3};
    bad->Play();
    EXPECT_FALSE(bad->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Error, "clip 'song' cannot play: unsupported audio format 'mp3'"), 1);
    bad->Play();  // the reason is kept: decoding is neither tried nor logged again
    EXPECT_FALSE(bad->isPlaying());
    // The capture has been running since before the first Play, so a count of 1 covers both
    // attempts.
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot play"), 1);
    EXPECT_EQ(bad->clip->decodeError, "unsupported audio format 'mp3' (WAV only)");
    auto* none = GameObject::Create("None")->AddComponent<AudioSource>();
    none->Play();
    EXPECT_FALSE(none->isPlaying());
}

// Scene data names the clip as a built-in resource; the source plays it on awake at its volume.
TEST_F(AudioSourceTest, ReadFromSceneDataWithABuiltInClip) {
    // The scene data's asset name "Audio/beep" maps to this folder below the install path, with
    // the extension left off. The install path has to be set before the scene is instantiated.
    const auto resources = dir_ / "install" / "resources" / "Audio";
    std::filesystem::create_directories(resources);
    const auto bytes = EncodeWav16(std::vector<float>(4800, 0.5f), 48000, 1);
    // Binary mode keeps bytes that look like newlines intact. The temporary stream closes at the
    // end of this statement, so the file is complete before it is read.
    std::ofstream(resources / "beep.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    App::SetInstallDataPath((dir_ / "install").string());
    const Json data = Json::parse(R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource",
        "fields": {"clip": {"asset": "Audio/beep"}, "loop": true, "volume": 0.5, "mute": false, "playOnAwake": true}}]}]})");
    auto roots = SceneData::Instantiate(data);
    ASSERT_EQ(roots.size(), 1u);
    auto* s = roots[0]->GetComponent<AudioSource>();
    ASSERT_TRUE(s && s->clip);
    EXPECT_TRUE(s->loop);
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_TRUE(s->isPlaying());
    Engine::StepFrames(4);  // 6400 samples of a 4800-sample clip
    EXPECT_TRUE(s->isPlaying());
    // 6400 - 4800 = 1600: one wrap.
    EXPECT_EQ(s->timeSamples(), 1600);
}

// The largest magnitude, whatever its sign. An empty buffer also gives 0, which is why the tap's
// size is checked before its peak.
float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float s : v) p = std::max(p, std::fabs(s));
    return p;
}

// The tap takes volume and mute; a listener-muting tap silences only the listener.
TEST_F(AudioSourceTest, TapAndListenerLevels) {
    struct Case {
        const char* name;
        float volume;
        bool mute, muteListener;
        float tapPeak, listenerPeak;
    };
    const Case cases[] = {
        {"full", 1.0f, false, false, 0.5f, 0.5f},
        {"half volume", 0.5f, false, false, 0.25f, 0.25f},
        {"muted source", 1.0f, true, false, 0.0f, 0.0f},
        {"muted for the listener", 1.0f, false, true, 0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = GameObject::Create(c.name);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = Clip(48000, 1, 48000, 0.5f);
        s->volume = c.volume;
        s->mute = c.mute;
        // Opened before Play so that the tap catches the first sample.
        auto tap = s->OpenTap(c.muteListener);
        EXPECT_EQ(tap->sampleRate(), 48000);
        EXPECT_EQ(tap->channels(), 2);
        s->Play();
        // The result is dropped on purpose: the peak read later should cover just the two frames
        // stepped below.
        AudioOutput::ReadListener();
        Engine::StepFrames(2);
        const auto got = tap->Read();
        // 2 frames * 1600 samples * 2 output channels = 6400 floats, although the clip is mono:
        // the tap delivers in the output's format.
        EXPECT_EQ(got.size(), 2u * 1600 * 2) << "every produced sample, muted or not";
        EXPECT_NEAR(Peak(got), c.tapPeak, 1e-3);
        EXPECT_NEAR(Peak(AudioOutput::ReadListener()), c.listenerPeak, 1e-3);
        EXPECT_TRUE(tap->Read().empty()) << "a read empties the tap";
        // The one-second clip is still playing after two frames and would otherwise sound in the
        // next case's listener mix.
        DestroyImmediate(go);
    }
}

TEST_F(AudioSourceTest, FixedStepRunsRepeatSampleForSample) {
    // Each run boots the engine again and builds its own source, so the second starts from the
    // same state as the first.
    auto run = [] {
        Engine::Boot();
        auto* s = GameObject::Create("S")->AddComponent<AudioSource>();
        std::vector<float> ramp;
        // A sawtooth that repeats every 700 samples, so a shifted read position changes the
        // values. A constant clip would hide it.
        for (int i = 0; i < 7000; ++i) ramp.push_back((i % 700) / 700.0f);
        s->clip = std::make_shared<AudioClip>();
        s->clip->format = "wav";
        // 22050 Hz does not divide 48000 evenly, so the read position has a fraction to carry from
        // frame to frame. The clip lasts about 0.32 s and the run about 0.67 s, so two loop wraps
        // are covered too.
        s->clip->bytes = EncodeWav16(ramp, 22050, 1);
        s->loop = true;
        auto tap = s->OpenTap(false);
        s->Play();
        Engine::StepFrames(20);
        return tap->Read();
    };
    const auto a = run();
    const auto b = run();
    // Rules out two empty buffers comparing equal below, where the match is exact, with no
    // tolerance.
    EXPECT_EQ(a.size(), 20u * 1600 * 2);
    EXPECT_EQ(a, b);
}

class MicrophoneTest : public EngineTest {
protected:
    // The source file is set through a static call and would carry over into the next test. It is
    // reset before the base class tears down.
    void TearDown() override {
        Microphone::SetSourceFile("");
        EngineTest::TearDown();
    }
};

TEST_F(MicrophoneTest, DevicesCapsAndRefusals) {
    const auto devices = Microphone::devices();
    ASSERT_EQ(devices.size(), 1u);
    // Starting at -1 shows that the zeros for an unknown device are really written and not just
    // left over.
    int lo = -1, hi = -1;
    Microphone::GetDeviceCaps(devices[0], lo, hi);
    EXPECT_EQ(lo, 16000);
    EXPECT_EQ(hi, 48000);
    Microphone::GetDeviceCaps("Other", lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    LogCapture log;
    // One bad argument per call: an unknown device, a length of 0 s, a rate of 100 Hz. Each
    // returns null and logs one error, hence the count of 3.
    EXPECT_EQ(Microphone::Start("Other", true, 10, 48000), nullptr);
    EXPECT_EQ(Microphone::Start("", true, 0, 48000), nullptr);
    EXPECT_EQ(Microphone::Start("", true, 10, 100), nullptr);
    EXPECT_FALSE(Microphone::IsRecording(""));
    EXPECT_EQ(log.Count(LogLevel::Error, "Microphone"), 3);
}

TEST_F(MicrophoneTest, SilenceWithoutAFileStillDeliversAndLoops) {
    auto clip = Microphone::Start("", true, 1, 16000);
    // The clip comes back with its full buffer already in place, 1 s * 16000 frames, and recording
    // then fills it as the engine steps.
    ASSERT_TRUE(clip && clip->decoded);
    EXPECT_EQ(clip->decoded->frames(), 16000);
    EXPECT_EQ(Microphone::GetPosition(""), 0);
    Engine::Step();
    EXPECT_GT(Microphone::GetPosition(""), 0) << "a wait for the first sample ends";
    Engine::StepFrames(40);  // 41 frames of 1/30 s: past the 1-s clip
    EXPECT_TRUE(Microphone::IsRecording(""));
    // 41 * 16000 / 30 rounds to 21867, which wraps to 5867. The expected value is rounded once
    // over the whole time; dropping the fraction of 533.33 samples every frame would fall behind.
    EXPECT_EQ(Microphone::GetPosition(""), std::llround(41 * 16000 / 30.0) % 16000);
    EXPECT_EQ(Peak(clip->decoded->samples), 0.0f);
    Microphone::End("");
    EXPECT_FALSE(Microphone::IsRecording(""));
    EXPECT_EQ(Microphone::GetPosition(""), 0);
}

TEST_F(MicrophoneTest, AOneShotRecordingEndsWhenFull) {
    Microphone::Start("Desktop Microphone", false, 1, 48000);
    // 29 frames are 46400 of the 48000 samples, and two more make 49600. The test steps around
    // frame 30, where the clip is exactly full.
    Engine::StepFrames(29);
    EXPECT_TRUE(Microphone::IsRecording("Desktop Microphone"));
    Engine::StepFrames(2);
    EXPECT_FALSE(Microphone::IsRecording("Desktop Microphone"));
}

TEST_F(MicrophoneTest, HearsTheHostsFileResampledAndLooped) {
    // 0.1 s of 0.5 then 0.1 s of -0.5 in stereo at 8 kHz.
    std::vector<float> s;
    // Inserts each value twice, once per channel, so mixing the stereo file down to mono leaves
    // the level at 0.5 or -0.5.
    for (int f = 0; f < 1600; ++f) s.insert(s.end(), 2, f < 800 ? 0.5f : -0.5f);
    const auto file = dir_ / "mic.wav";
    const auto bytes = EncodeWav16(s, 8000, 2);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Microphone::SetSourceFile(file.string());
    auto clip = Microphone::Start("", true, 2, 16000);
    Engine::StepFrames(15);  // 0.5 s
    // A reference to the clip's own buffer. After 0.5 s at 16 kHz, 8000 samples have been written,
    // so index 9000 is still zero.
    const auto& rec = clip->decoded->samples;
    EXPECT_NEAR(rec[100], 0.5f, 1e-3);
    // Index 1700 at 16 kHz is file frame 850, in the negative half. Index 3300 is frame 1650,
    // which wraps to 50 in the positive half. The probes keep clear of the edges, where resampling
    // may blend the two levels.
    EXPECT_NEAR(rec[1700], -0.5f, 1e-3);   // 0.106 s
    EXPECT_NEAR(rec[3300], 0.5f, 1e-3);    // 0.206 s: the file looped
    EXPECT_EQ(rec[9000], 0.0f) << "not written yet";

    LogCapture log;
    Microphone::SetSourceFile((dir_ / "missing.wav").string());
    // A missing file does not stop the recording: Start still returns a clip, and the error is
    // logged once, not on every step.
    auto silent = Microphone::Start("", true, 1, 16000);
    Engine::StepFrames(3);
    EXPECT_EQ(Peak(silent->decoded->samples), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, "gives silence"), 1);
}

// A source playing the microphone clip taps what the microphone heard.
TEST_F(MicrophoneTest, AnAudioSourcePlaysTheRecordingClip) {
    std::vector<float> s(4800, 0.25f);
    const auto file = dir_ / "mic.wav";
    const auto bytes = EncodeWav16(s, 48000, 1);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Microphone::SetSourceFile(file.string());
    auto* src = GameObject::Create("Mic")->AddComponent<AudioSource>();
    // The source gets the very clip being recorded, so it reads samples that are written while it
    // plays.
    src->clip = Microphone::Start("", true, 10, 48000);
    src->loop = true;
    auto tap = src->OpenTap(true);
    // Gives the recording a lead of one frame, 1600 samples, over the playback.
    Engine::Step();
    src->Play();
    Engine::StepFrames(4);
    const auto got = tap->Read();
    ASSERT_EQ(got.size(), 4u * 1600 * 2);
    // The last sample read lies near position 6400, but only 1600 were recorded when Play was
    // called. Hearing 0.25 there shows that the source follows the live buffer and not a snapshot
    // taken at Play.
    EXPECT_NEAR(got.back(), 0.25f, 1e-3);
}

}  // namespace
