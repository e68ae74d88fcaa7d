#include "platform/Settings.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <variant>

#include "platform/Log.h"

namespace platform {
namespace {

using Value = std::variant<std::string, int, float>;

struct Store {
    std::mutex mutex;
    sqlite3* db = nullptr;
    std::map<std::string, Value> values;  // mirror of the file, so reads never touch the disk
};

Store& S() {
    static Store store;
    return store;
}

void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Error(std::string("Settings: ") + (err ? err : "sqlite error"));
        sqlite3_free(err);
    }
}

// kind: 0 text, 1 integer, 2 real
void Persist(Store& s, const std::string& key, const Value& v) {
    if (!s.db) return;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
    if (auto* t = std::get_if<std::string>(&v)) sqlite3_bind_text(st, 3, t->c_str(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(st, 3, *i);
    else sqlite3_bind_double(st, 3, static_cast<double>(std::get<float>(v)));
    if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("Settings: write failed: ") + sqlite3_errmsg(s.db));
    sqlite3_finalize(st);
}

template <class T>
T Get(const std::string& key, T def) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

template <class T>
void Set(const std::string& key, T value) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    Value v = std::move(value);
    Persist(s, key, v);
    s.values[key] = std::move(v);
}

}  // namespace

bool Settings::Open(const std::filesystem::path& file) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.db) {
        sqlite3_close(s.db);
        s.db = nullptr;
    }
    s.values.clear();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (sqlite3_open(file.string().c_str(), &s.db) != SQLITE_OK) {
        Log::Error("Settings: cannot open " + file.string());
        sqlite3_close(s.db);
        s.db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(s.db, 2000);
    Exec(s.db, "PRAGMA journal_mode=WAL");
    // A commit reaches the journal file before its setter returns, so a killed process loses nothing;
    // syncing the disk is left to Save, which keeps per-frame progress writes off the disk's sync time.
    Exec(s.db, "PRAGMA synchronous=NORMAL");
    Exec(s.db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s.db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        switch (sqlite3_column_int(st, 1)) {
            case 1: s.values[key] = sqlite3_column_int(st, 2); break;
            case 2: s.values[key] = static_cast<float>(sqlite3_column_double(st, 2)); break;
            default: {
                const unsigned char* t = sqlite3_column_text(st, 2);
                int n = sqlite3_column_bytes(st, 2);
                s.values[key] = std::string(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(n));
            }
        }
    }
    sqlite3_finalize(st);
    return true;
}

void Settings::Close() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.values.clear();
}

std::string Settings::GetString(const std::string& key, const std::string& d) { return Get<std::string>(key, d); }
int Settings::GetInt(const std::string& key, int d) { return Get<int>(key, d); }
float Settings::GetFloat(const std::string& key, float d) { return Get<float>(key, d); }
void Settings::SetString(const std::string& key, const std::string& v) { Set<std::string>(key, v); }
void Settings::SetInt(const std::string& key, int v) { Set<int>(key, v); }
void Settings::SetFloat(const std::string& key, float v) { Set<float>(key, v); }

bool Settings::HasKey(const std::string& key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.values.count(key) > 0;
}

void Settings::DeleteKey(const std::string& key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.values.erase(key);
    if (!s.db) return;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
}

void Settings::DeleteAll() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    if (s.db) Exec(s.db, "DELETE FROM prefs");
}

void Settings::Save() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // A full checkpoint syncs the journal and then the database file.
    if (s.db) sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
}

}  // namespace platform
