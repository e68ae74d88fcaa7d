// The helper layer's hot paths: save names of a resource list, the profile writer and reader, zip reads.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <zip.h>

#include "frame/Help.h"
#include "frame/Json.h"
#include "platform/Log.h"
#include "platform/ZipArchive.h"

namespace {

// Sets six parts on top of the default dictionary, each with two addresses and a name split by
// commas; "top" is stored under femaletop and its value ends in g_top_a001.
Help::Dictionary FullProfile() {
    Help::Dictionary d = Help::getDefaultFemaleDict();
    for (const char* part : {"top", "bottom", "shoe", "beard", "scenario", "gif"})
        d[std::string("female") + part] = "http://i.example/a/" + std::string(part) + ",http://a.example/a/" + part +
                                          ",g_" + part + "_a001";
    // Bytes outside ASCII and inner quotes make the JSON writer and reader handle escaping as well
    // as plain text.
    d["femalename"] = "\xE4\xB8\xAD\xE6\x96\x87 \"quoted\"";
    return d;
}

void BM_SaveBundleNames(benchmark::State& state) {
    // An empty sink swallows the log lines, so printing them does not count in the time.
    platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
    std::vector<std::string> values;
    for (int i = 0; i < 200; ++i)
        values.push_back("http://i.example/pack/g_hair_a" + std::to_string(i) + ",http://a.example/pack/g_hair_a" +
                         std::to_string(i) + ",g_hair_a" + std::to_string(i));
    for (auto _ : state)
        for (const auto& v : values) benchmark::DoNotOptimize(Help::GetSaveBundleName(v));
    // One iteration handles 200 values, so the rate is in names, not in passes over the list.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
    platform::Log::SetSink(nullptr);
}
BENCHMARK(BM_SaveBundleNames);

void BM_ProfileWriteAndRead(benchmark::State& state) {
    auto profile = FullProfile();
    for (auto _ : state) {
        std::string text = Help::ProfileToJson(profile);
        benchmark::DoNotOptimize(QFrame::Json::ToStringMap(text));
    }
}
BENCHMARK(BM_ProfileWriteAndRead);

void BM_ZipReadEntries(benchmark::State& state) {
    auto file = std::filesystem::temp_directory_path() / "tavimo_bench_pack.zip";
    int code = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    std::string blob(64 * 1024, 'a');
    for (int i = 0; i < 16; ++i) {
        // The final 0 leaves the buffer with the caller: libzip neither copies nor frees it and
        // reads it as late as zip_close, so blob must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(z, blob.data(), blob.size(), 0);
        zip_file_add(z, ("entry" + std::to_string(i)).c_str(), src, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    auto archive = platform::ZipArchive::OpenFile(file);
    std::vector<std::uint8_t> out;
    for (auto _ : state)
        for (const auto& e : archive->Entries()) benchmark::DoNotOptimize(archive->Read(e, out));
    // 16 entries of 65,536 bytes make 1 MiB per iteration, counted unpacked.
    state.SetBytesProcessed(state.iterations() * 16 * static_cast<int64_t>(blob.size()));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ZipReadEntries);

}  // namespace
