#include "platform/Settings.h"

#include <pthread.h>
#include <sqlite3.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <variant>

#include "platform/Log.h"

namespace platform {
namespace {

using Value = std::variant<std::string, int, float>;

// Save's disk sync, off the caller's thread: a connection of its own checkpoints the journal (PASSIVE, so
// writers never wait for it), which syncs the journal and then the database file.
struct Syncer {
    std::mutex mutex;
    std::condition_variable wake;
    bool wanted = false;
    bool stop = false;
    std::string file;
    std::thread thread;

    void Run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            Log::Error("Settings: the sync connection cannot open " + file);
            sqlite3_close(db);
            db = nullptr;
        } else {
            sqlite3_busy_timeout(db, 2000);
        }
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return wanted || stop; });
            if (!wanted) break;
            wanted = false;
            lock.unlock();
            if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        sqlite3_close(db);
    }
};

struct Store {
    std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;  // kept prepared: a write is one step, not a parse
    sqlite3_stmt* erase = nullptr;
    std::filesystem::path file;
    Syncer* syncer = nullptr;  // made by the first sync asked for
    int writesSinceSync = 0;
    int batchDepth = 0;       // Batch scopes open
    bool inTransaction = false;  // a batch's transaction began (at its first write)
    bool syncAfterBatch = false; // Save was asked for inside the batch
    std::map<std::string, Value> values;  // mirror of the file, so reads never touch the disk
};

Store& S() {
    static Store store;
    return store;
}

// A forked child has none of the parent's threads and must not use its connections: it starts afresh
// (the parent's syncer object is left alone, never joined).
void ForgetSyncerInChild() { S().syncer = nullptr; }

void StopSyncer(Store& s) {
    Syncer* sy = s.syncer;
    if (!sy) return;
    s.syncer = nullptr;
    {
        std::lock_guard lock(sy->mutex);
        sy->stop = true;
    }
    sy->wake.notify_one();
    sy->thread.join();  // a sync asked for before the stop still runs
    delete sy;
}

// Journal pages the setters may add before a sync is asked for without a Save: keeps the journal short.
constexpr int kWritesPerSync = 256;

// Asks the sync thread for a checkpoint (store lock held).
void RequestSync(Store& s) {
    if (!s.db) return;
    s.writesSinceSync = 0;
    if (!s.syncer) {
        s.syncer = new Syncer;
        s.syncer->file = s.file.string();
        s.syncer->thread = std::thread([sy = s.syncer] { sy->Run(); });
    }
    {
        std::lock_guard syncLock(s.syncer->mutex);
        s.syncer->wanted = true;
    }
    s.syncer->wake.notify_one();
}

void Wrote(Store& s) {
    if (++s.writesSinceSync >= kWritesPerSync) RequestSync(s);
}

void Exec(sqlite3* db, const char* sql);

// Before a write (store lock held): inside a batch, its transaction begins with the first write, so a
// batch that writes nothing costs nothing.
void BeginWrite(Store& s) {
    if (s.batchDepth > 0 && !s.inTransaction && s.db) {
        Exec(s.db, "BEGIN");
        s.inTransaction = true;
    }
}

void CommitBatch(Store& s) {
    if (s.inTransaction && s.db) Exec(s.db, "COMMIT");
    s.inTransaction = false;
    if (s.syncAfterBatch) {
        s.syncAfterBatch = false;
        RequestSync(s);
    }
}

void CloseDb(Store& s) {
    // A batch still open when the store closes keeps its writes.
    CommitBatch(s);
    StopSyncer(s);
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.erase);
    s.upsert = s.erase = nullptr;
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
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
    if (!s.upsert)
        sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &s.upsert, nullptr);
    sqlite3_stmt* st = s.upsert;
    BeginWrite(s);
    if (!st) {
        Log::Error(std::string("Settings: write failed: ") + sqlite3_errmsg(s.db));
        return;
    }
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
    if (auto* t = std::get_if<std::string>(&v)) sqlite3_bind_text(st, 3, t->c_str(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(st, 3, *i);
    else sqlite3_bind_double(st, 3, static_cast<double>(std::get<float>(v)));
    if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("Settings: write failed: ") + sqlite3_errmsg(s.db));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    Wrote(s);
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
    // The same value again changes nothing on disk: no transaction for it.
    if (auto it = s.values.find(key); it != s.values.end() && it->second == v) return;
    Persist(s, key, v);
    s.values[key] = std::move(v);
}

}  // namespace

bool Settings::Open(const std::filesystem::path& file) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    static std::once_flag atFork;
    std::call_once(atFork, [] { pthread_atfork(nullptr, nullptr, ForgetSyncerInChild); });
    CloseDb(s);
    s.values.clear();
    s.file = file;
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
    // Checkpoints (the only step that syncs) run on the sync thread, never inside a setter.
    Exec(s.db, "PRAGMA wal_autocheckpoint=0");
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
    // The last connection to close checkpoints the journal into the file.
    CloseDb(s);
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
    // The mirror holds every row of the file: a key it lacks has nothing to delete.
    if (s.values.erase(key) == 0 || !s.db) return;
    if (!s.erase) sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &s.erase, nullptr);
    sqlite3_stmt* st = s.erase;
    if (!st) return;
    BeginWrite(s);
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("Settings: delete failed: ") + sqlite3_errmsg(s.db));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    Wrote(s);
}

void Settings::DeleteAll() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    BeginWrite(s);
    if (s.db) Exec(s.db, "DELETE FROM prefs");
}

void Settings::Save() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // A sync now would not hold the batch's writes, which are not committed yet.
    if (s.batchDepth > 0) s.syncAfterBatch = true;
    else RequestSync(s);
}

Settings::Batch::Batch() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    ++s.batchDepth;
}

Settings::Batch::~Batch() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (--s.batchDepth == 0) CommitBatch(s);
}

}  // namespace platform
