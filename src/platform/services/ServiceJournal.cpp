/*
 * Stores attribution events and platform calls in two tables of one SQLite file and reads them
 * back. Constructing a ServiceJournal only notes the path; the operations on the tables call Open
 * first, which connects and sets up the tables, then returns at once while the connection stays
 * open. Values go in and come out through Statement, and text pairs travel as a JSON object in one
 * column. Get shares one journal across the process and replaces it when the journal's path
 * changes.
 */
#include "platform/services/ServiceJournal.h"

#include <sqlite3.h>
#include <sys/random.h>

#include <chrono>
#include <filesystem>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/engine/Application.h"
#include "platform/services/ServiceSettings.h"

namespace Engine {

using Tovela::Result;
using Tovela::Status;

namespace {

// Runs at every new connection, so it must leave existing tables as they are. AUTOINCREMENT keeps
// the ids of removed rows from being used again, so an id from an earlier Events call cannot come
// to mean a newer event.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS attribution_events ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  uid TEXT NOT NULL UNIQUE,"
    "  time REAL NOT NULL,"
    "  service TEXT NOT NULL,"
    "  kind TEXT NOT NULL,"
    "  event TEXT NOT NULL,"
    "  revenue REAL,"
    "  currency TEXT,"
    "  parameters TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS platform_calls ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  time REAL NOT NULL,"
    "  action TEXT NOT NULL,"
    "  target TEXT NOT NULL,"
    "  details TEXT NOT NULL,"
    "  outcome TEXT NOT NULL);"
    "PRAGMA user_version = 1;";

// One prepared statement, finalized on every path out.
class Statement {
public:
    // A statement that fails to prepare leaves st_ null, which operator bool reports; callers test
    // it before binding. Finalizing a null statement does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return st_ != nullptr; }
    sqlite3_stmt* get() const { return st_; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed for temporaries such
    // as the result of PairsToJson. An empty string is bound as empty text, not NULL, so it
    // satisfies the NOT NULL columns.
    void Text(int i, const std::string& v) {
        sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void Real(int i, double v) { sqlite3_bind_double(st_, i, v); }
    void Int(int i, int64_t v) { sqlite3_bind_int64(st_, i, v); }
    void Null(int i) { sqlite3_bind_null(st_, i); }
    // NULL reads as an empty string. The text is fetched before its byte count, because fetching
    // may convert the value and change the count.
    std::string ColumnText(int i) const {
        const unsigned char* t = sqlite3_column_text(st_, i);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st_, i)))
                 : std::string();
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

std::unique_ptr<ServiceJournal>& Shared() {
    static std::unique_ptr<ServiceJournal> journal;
    return journal;
}

}  // namespace

double UnixNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// getrandom may return fewer bytes than asked or be interrupted, so the loop goes on until raw is
// full. Each byte gives two digits, high half first: 0xAF becomes "af", and 16 bytes make 32
// characters.
std::string RandomHex(size_t bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string raw(bytes, '\0');
    size_t got = 0;
    while (got < bytes) {
        ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
    }
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// Works out the path on each call, so a changed data directory or journal file name is noticed
// here. Replacing the journal destroys the old one and its connection; a reference from an earlier
// Get must not be used after such a change or after CloseShared.
ServiceJournal& ServiceJournal::Get() {
    auto& journal = Shared();
    std::string path = PathIn(Application::persistentDataPath());
    if (!journal || journal->path() != path) journal = std::make_unique<ServiceJournal>(path);
    return *journal;
}

void ServiceJournal::CloseShared() { Shared().reset(); }

std::string ServiceJournal::PathIn(const std::string& dataDir) {
    return dataDir + "/" + ServiceSettings::Get().journalFileName;
}

ServiceJournal::ServiceJournal(std::string path) : path_(std::move(path)) {}

ServiceJournal::~ServiceJournal() {
    if (db_) sqlite3_close(db_);
}

// Reads the connection's latest error, so it has to be called before a ROLLBACK or close, which
// would replace or free that text.
Status ServiceJournal::Fail(const std::string& what) {
    return Status::Fail("services journal " + path_ + ": " + what + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : ""));
}

// With mustExist a missing file is an error, yet the tables are still created in an existing
// database that lacks them. On failure db_ goes back to null, so the next call tries again from
// the start.
Status ServiceJournal::Open(bool mustExist) {
    if (db_) return {};
    int flags = SQLITE_OPEN_READWRITE;
    if (!mustExist) {
        flags |= SQLITE_OPEN_CREATE;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    }
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        Status failed = Fail("cannot open");
        // SQLite usually hands out a handle even when opening fails; it carries the error text and
        // still has to be closed.
        sqlite3_close(db_);
        db_ = nullptr;
        return failed;
    }
    // Waits up to 2 seconds for a lock held by another connection, such as a sqlite3 shell, before
    // giving up with a busy error.
    sqlite3_busy_timeout(db_, 2000);
    char* message = nullptr;
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : "cannot set up the tables";
        sqlite3_free(message);
        sqlite3_close(db_);
        db_ = nullptr;
        return Status::Fail("services journal " + path_ + ": " + why);
    }
    return {};
}

// The caller's event is changed: a uid and time filled in here stay set even when the insert
// fails, while id is set only after the row is stored. A uid already in the table is refused by
// its UNIQUE constraint.
Status ServiceJournal::AppendEvent(JournalEvent& e) {
    if (Status s = Open(); !s) return s;
    if (e.uid.empty()) e.uid = RandomHex(16);
    if (e.time == 0) e.time = UnixNow();
    Statement st(db_,
                 "INSERT INTO attribution_events(uid, time, service, kind, event, revenue, currency, parameters) "
                 "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (!st) return Fail("cannot prepare an event");
    st.Text(1, e.uid);
    st.Real(2, e.time);
    st.Text(3, e.service);
    st.Text(4, e.kind);
    st.Text(5, e.event);
    // Revenue and currency are stored together or not at all; a currency without revenue is
    // dropped.
    if (e.revenue) {
        st.Real(6, *e.revenue);
        st.Text(7, e.currency);
    } else {
        st.Null(6);
        st.Null(7);
    }
    st.Text(8, PairsToJson(e.parameters));
    if (sqlite3_step(st.get()) != SQLITE_DONE) return Fail("cannot store an event");
    e.id = sqlite3_last_insert_rowid(db_);
    return {};
}

Result<std::vector<JournalEvent>> ServiceJournal::Events(int limit) {
    if (Status s = Open(); !s) return Result<std::vector<JournalEvent>>::Fail(s.error());
    Statement st(db_,
                 "SELECT id, uid, time, service, kind, event, revenue, currency, parameters "
                 "FROM attribution_events ORDER BY id LIMIT ?1");
    if (!st) return Result<std::vector<JournalEvent>>::Fail(Fail("cannot read events").error());
    // SQLite takes a negative LIMIT as no limit.
    st.Int(1, limit > 0 ? limit : -1);
    std::vector<JournalEvent> out;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        JournalEvent e;
        e.id = sqlite3_column_int64(st.get(), 0);
        e.uid = st.ColumnText(1);
        e.time = sqlite3_column_double(st.get(), 2);
        e.service = st.ColumnText(3);
        e.kind = st.ColumnText(4);
        e.event = st.ColumnText(5);
        // Tells an event without revenue from one with a revenue of 0; sqlite3_column_double would
        // read both as 0.
        if (sqlite3_column_type(st.get(), 6) != SQLITE_NULL) {
            e.revenue = sqlite3_column_double(st.get(), 6);
            e.currency = st.ColumnText(7);
        }
        e.parameters = PairsFromJson(st.ColumnText(8));
        out.push_back(std::move(e));
    }
    // Any end other than SQLITE_DONE is an error, and the rows read so far are not returned.
    if (rc != SQLITE_DONE) return Result<std::vector<JournalEvent>>::Fail(Fail("cannot read events").error());
    return out;
}

Result<int64_t> ServiceJournal::EventCount() {
    if (Status s = Open(); !s) return Result<int64_t>::Fail(s.error());
    Statement st(db_, "SELECT COUNT(*) FROM attribution_events");
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW) return Result<int64_t>::Fail(Fail("cannot count events").error());
    return static_cast<int64_t>(sqlite3_column_int64(st.get(), 0));
}

// An id whose row is already gone deletes nothing and is no error.
Status ServiceJournal::RemoveEvents(const std::vector<int64_t>& ids) {
    if (ids.empty()) return {};
    if (Status s = Open(); !s) return s;
    // One transaction: a batch is delivered as a whole, so it is forgotten as a whole.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail("cannot begin");
    {
        Statement st(db_, "DELETE FROM attribution_events WHERE id = ?1");
        for (int64_t id : ids) {
            if (!st) break;
            st.Int(1, id);
            if (sqlite3_step(st.get()) != SQLITE_DONE) {
                Status failed = Fail("cannot remove delivered events");
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                return failed;
            }
            sqlite3_reset(st.get());
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Status failed = Fail("cannot commit");
        // A failed COMMIT, for instance on a busy database, can leave the transaction open, and
        // the next BEGIN would then fail.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed;
    }
    return {};
}

Status ServiceJournal::AppendCall(JournalCall& c) {
    if (Status s = Open(); !s) return s;
    if (c.time == 0) c.time = UnixNow();
    Statement st(db_, "INSERT INTO platform_calls(time, action, target, details, outcome) VALUES(?1, ?2, ?3, ?4, ?5)");
    if (!st) return Fail("cannot prepare a call");
    st.Real(1, c.time);
    st.Text(2, c.action);
    st.Text(3, c.target);
    st.Text(4, PairsToJson(c.details));
    st.Text(5, c.outcome);
    if (sqlite3_step(st.get()) != SQLITE_DONE) return Fail("cannot store a call");
    c.id = sqlite3_last_insert_rowid(db_);
    return {};
}

Result<std::vector<JournalCall>> ServiceJournal::Calls() {
    if (Status s = Open(); !s) return Result<std::vector<JournalCall>>::Fail(s.error());
    Statement st(db_, "SELECT id, time, action, target, details, outcome FROM platform_calls ORDER BY id");
    if (!st) return Result<std::vector<JournalCall>>::Fail(Fail("cannot read calls").error());
    std::vector<JournalCall> out;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        JournalCall c;
        c.id = sqlite3_column_int64(st.get(), 0);
        c.time = sqlite3_column_double(st.get(), 1);
        c.action = st.ColumnText(2);
        c.target = st.ColumnText(3);
        c.details = PairsFromJson(st.ColumnText(4));
        c.outcome = st.ColumnText(5);
        out.push_back(std::move(c));
    }
    if (rc != SQLITE_DONE) return Result<std::vector<JournalCall>>::Fail(Fail("cannot read calls").error());
    return out;
}

// Keeps the order and any repeated keys; no pairs give "{}".
std::string ServiceJournal::PairsToJson(const TextPairs& pairs) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    for (const auto& [key, value] : pairs) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Text that is not a JSON object gives no pairs, and members that are not strings are skipped:
// {"a":"1","b":2} yields only the pair a, 1.
TextPairs ServiceJournal::PairsFromJson(const std::string& json) {
    TextPairs out;
    rapidjson::Document d;
    d.Parse(json.data(), json.size());
    if (d.HasParseError() || !d.IsObject()) return out;
    for (auto& m : d.GetObject())
        if (m.value.IsString())
            out.emplace_back(std::string(m.name.GetString(), m.name.GetStringLength()),
                             std::string(m.value.GetString(), m.value.GetStringLength()));
    return out;
}

}  // namespace Engine
