#pragma once
// The engine's persistent key-value settings: text, integer and real values under text keys.
// Every write goes to an SQLite file in the app data folder at once (WAL, one transaction per write, or
// one per Batch), so a process killed right after a write (or a batch) loses nothing and leaves no torn value. Save has the disk
// synced, so what was saved also outlives a power loss; a lost sync never tears a value either.
// A key holds one kind of value; a getter of another kind answers its default, as the engine does.
#include <filesystem>
#include <string>

namespace platform {

class Settings {
public:
    // Opens (or creates) the store. Until Open is called the store lives in memory only.
    static bool Open(const std::filesystem::path& file);
    static void Close();

    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Values outlive the process when their setter returns; Save has them synced to the disk. The sync
    // runs on a thread of the store's own and Save returns at once (a frame never waits for the disk);
    // Close waits for a sync still running.
    static void Save();

    // Groups the writes made while it lives (on any thread) into one transaction, committed when the
    // outermost batch ends: one commit for a step that writes several keys, and a process killed inside
    // the batch loses the batch's writes whole, never a part of them. Reads see the writes at once. A
    // Save asked for inside a batch syncs once the batch is committed.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
};

}  // namespace platform
