/*
 * Stores typed preferences in SQLite through one shared connection that is opened on first use.
 * Each operation prepares a short-lived Stmt, which calls Db() and so opens the database if
 * needed. Getters go through Read(), which checks the stored kind, and setters through Write(),
 * which replaces kind and value together. When no database or statement can be had, getters answer
 * the default and setters do nothing.
 */
#include "platform/engine/PlayerPrefs.h"

#include <sqlite3.h>

#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace Engine {

namespace {

// Values keep their kind: GetInt on a key that holds a string answers the default, as the
// engines do.
enum Kind { KindInt = 0, KindFloat = 1, KindString = 2 };

struct Store {
    sqlite3* db = nullptr;
    std::string overridePath;
    std::string openPath;
};

// A function-local static is built on first call, so preferences also work from other static
// initialisers.
Store& S() {
    static Store s;
    return s;
}

// An explicit path wins over the data directory. With neither, the store lives in memory and its
// contents vanish on Close().
std::string PathToUse() {
    auto& s = S();
    if (!s.overridePath.empty()) return s.overridePath;
    if (Application::persistentDataPath().empty()) return ":memory:";
    return Application::persistentDataPath() + "/prefs.db";
}

sqlite3* Db() {
    auto& s = S();
    if (s.db) return s.db;
    std::string path = PathToUse();
    if (path != ":memory:") {
        // A failure to create the directory is not reported here; it shows up when sqlite3_open
        // fails.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    if (sqlite3_open(path.c_str(), &s.db) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so the message must be read
        // before that handle is closed. The in-memory database then keeps preferences usable for
        // the session, though nothing is persisted.
        Log::Error("PlayerPrefs: cannot open " + path + ": " + sqlite3_errmsg(s.db));
        sqlite3_close(s.db);
        s.db = nullptr;
        if (sqlite3_open(":memory:", &s.db) != SQLITE_OK) return nullptr;
    }
    // Waits up to 2 seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(s.db, 2000);
    // WAL with full sync: each set is durable once it returns, at the price of one fsync.
    sqlite3_exec(s.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    // The value column has no declared type, so integers, floats and blobs are stored just as they
    // are bound.
    sqlite3_exec(s.db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)",
                 nullptr, nullptr, nullptr);
    s.openPath = path;
    return s.db;
}

// Ties a prepared statement to a scope, since sqlite3_close refuses to close a connection that
// still has unfinalised ones. st stays null if opening or preparing failed, and finalising null is
// harmless.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt(const char* sql) {
        if (sqlite3* db = Db()) sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    }
    ~Stmt() { sqlite3_finalize(st); }
    explicit operator bool() const { return st != nullptr; }
};

// Expects a query that selects kind first and value second. The row belongs to the statement, so
// the caller supplies stmt and must keep it alive while reading *out.
bool Read(const std::string& key, int kind, sqlite3_stmt** out, Stmt& stmt) {
    if (!stmt) return false;
    sqlite3_bind_text(stmt.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt.st) != SQLITE_ROW) return false;
    if (sqlite3_column_int(stmt.st, 0) != kind) return false;
    *out = stmt.st;
    return true;
}

template <class Bind>
void Write(const std::string& key, int kind, Bind bind) {
    // One upsert replaces the kind as well: after SetInt("level", 3) and then SetString("level",
    // "x"), GetInt("level") answers its default.
    Stmt stmt("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    if (!stmt) return;
    sqlite3_bind_text(stmt.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt.st, 2, kind);
    bind(stmt.st);
    if (sqlite3_step(stmt.st) != SQLITE_DONE) Log::Error("PlayerPrefs: cannot store '" + key + "'");
}

}  // namespace

bool PlayerPrefs::HasKey(const std::string& key) {
    Stmt stmt("SELECT 1 FROM prefs WHERE key = ?1");
    if (!stmt) return false;
    sqlite3_bind_text(stmt.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // Ignores the kind, so a key can exist while a getter of another kind still answers the
    // default.
    return sqlite3_step(stmt.st) == SQLITE_ROW;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    Stmt stmt("SELECT kind, value FROM prefs WHERE key = ?1");
    sqlite3_stmt* row = nullptr;
    if (!Read(key, KindInt, &row, stmt)) return defaultValue;
    return sqlite3_column_int(row, 1);
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Write(key, KindInt, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    Stmt stmt("SELECT kind, value FROM prefs WHERE key = ?1");
    sqlite3_stmt* row = nullptr;
    if (!Read(key, KindFloat, &row, stmt)) return defaultValue;
    return static_cast<float>(sqlite3_column_double(row, 1));
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Write(key, KindFloat, [value](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, value); });
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    Stmt stmt("SELECT kind, value FROM prefs WHERE key = ?1");
    sqlite3_stmt* row = nullptr;
    if (!Read(key, KindString, &row, stmt)) return defaultValue;
    // SQLite returns a null pointer for a blob of length zero, so a stored empty string comes back
    // as empty and not as the default.
    const void* text = sqlite3_column_blob(row, 1);
    int n = sqlite3_column_bytes(row, 1);
    return text ? std::string(static_cast<const char*>(text), static_cast<size_t>(n)) : std::string();
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Write(key, KindString, [&value](sqlite3_stmt* st) {
        // Binding a blob with an explicit length preserves zero bytes inside the string.
        sqlite3_bind_blob(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Stmt stmt("DELETE FROM prefs WHERE key = ?1");
    if (!stmt) return;
    sqlite3_bind_text(stmt.st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(stmt.st);
}

void PlayerPrefs::DeleteAll() {
    if (sqlite3* db = Db()) sqlite3_exec(db, "DELETE FROM prefs", nullptr, nullptr, nullptr);
}

void PlayerPrefs::Save() {
    // A passive checkpoint moves what it can from the journal into the database file without
    // waiting for other connections.
    if (sqlite3* db = Db()) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void PlayerPrefs::SetStoragePath(const std::string& path) {
    // The open connection must go first, because Db() keeps returning it and would never look at
    // the new path.
    Close();
    S().overridePath = path;
}

std::string PlayerPrefs::storagePath() { return PathToUse(); }

void PlayerPrefs::Close() {
    auto& s = S();
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.openPath.clear();
}

}  // namespace Engine
