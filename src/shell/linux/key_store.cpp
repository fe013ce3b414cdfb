/*
 * Keeps values, removal marks and notes in two tables of a SQLite database. Opening sets the
 * journal and commit modes and makes the tables, and the reads and writes rely on that having
 * succeeded. Each read or write prepares its own statement, which is finalized on return. Changes
 * to keys share one explicit transaction, while a note relies on the transaction SQLite puts
 * around a single statement.
 */
#include "shell/linux/key_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <cstdio>

namespace salvek::shell {

namespace fs = std::filesystem;

namespace {

// One prepared statement, finalized when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  // A failed prepare leaves stmt_ null, which sqlite3_finalize accepts as nothing to do.
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same statement a second time.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return ok_; }
  sqlite3_stmt* get() const { return stmt_; }
  bool bind_text(int index, std::string_view text) {
    // SQLITE_STATIC makes SQLite read the caller's bytes in place, so `text` must live unchanged
    // until the statement has been stepped. Indexes start at 1.
    return sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

std::string column_text(sqlite3_stmt* stmt, int column) {
  // The bytes are copied because the pointer ends with the next step or finalize. SQLite gives
  // null for a blob of no bytes, which becomes an empty string here.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  const int size = sqlite3_column_bytes(stmt, column);
  return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

std::string text_digest(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) {
    // The cast stops a byte from 0x80 up from being sign-extended over the upper 24 bits. The
    // product wraps at 32 bits, as the hash expects: "a" gives "1:e40c292c".
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", hash);
  return std::to_string(bytes.size()) + ":" + hex;
}

Result<std::unique_ptr<KeyStore>> KeyStore::open(const fs::path& file) {
  // Made owner-only first: SQLite gives its log and shared-memory files the same mode.
  if (const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); fd >= 0) ::close(fd);
  sqlite3* db = nullptr;
  const int opened =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The store takes the handle before the result is checked, because a failed open usually still
  // yields one: failure() reads the message from it and the destructor closes it.
  std::unique_ptr<KeyStore> store(new KeyStore(db, file));
  if (opened != SQLITE_OK) return make_error(store->failure("open"));
  // A lock held by another connection is waited for, up to two seconds, before a statement fails
  // as busy.
  sqlite3_busy_timeout(db, 2000);
  for (const char* sql : {
           "PRAGMA journal_mode=WAL",
           "PRAGMA synchronous=FULL",
           "CREATE TABLE IF NOT EXISTS keys (key TEXT PRIMARY KEY NOT NULL, removed INTEGER NOT NULL, "
           "value BLOB NOT NULL) WITHOUT ROWID",
           "CREATE TABLE IF NOT EXISTS notes (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID",
       }) {
    if (auto done = store->exec(sql); !done) return make_error(done.error());
  }
  // The mode is asked back: a file that cannot take a write-ahead log (a read-only folder) says so here.
  Statement mode(db, "PRAGMA journal_mode");
  if (!mode.ok() || sqlite3_step(mode.get()) != SQLITE_ROW || column_text(mode.get(), 0) != "wal") {
    return make_error(file.string() + ": cannot keep a write-ahead log");
  }
  return store;
}

KeyStore::~KeyStore() { sqlite3_close_v2(db_); }

std::string KeyStore::failure(std::string_view step) const {
  // db_ is null when SQLite could not allocate the connection, and then there is no handle to ask
  // for a message.
  return file_.string() + ": " + std::string(step) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
}

Status KeyStore::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
  std::string text = file_.string() + ": " + (message ? message : sqlite3_errmsg(db_));
  sqlite3_free(message);
  return make_error(text);
}

Status KeyStore::write(const std::vector<Change>& changes) {
  // IMMEDIATE takes the write lock at once, so a busy database fails here and not halfway through
  // the changes.
  if (auto begun = exec("BEGIN IMMEDIATE"); !begun) return begun;
  Statement put(db_,
                "INSERT INTO keys (key, removed, value) VALUES (?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET removed = excluded.removed, value = excluded.value");
  bool ok = put.ok();
  for (const auto& change : changes) {
    if (!ok) break;
    // One statement serves all the changes; it must be reset before it can be bound again.
    sqlite3_reset(put.get());
    // A removal is stored as 1 with an empty blob. It is bound from "" because a null pointer
    // would bind NULL, which the column's NOT NULL refuses.
    ok = put.bind_text(1, change.key) && sqlite3_bind_int(put.get(), 2, change.value ? 0 : 1) == SQLITE_OK &&
         sqlite3_bind_blob64(put.get(), 3, change.value ? change.value->data() : "",
                             change.value ? change.value->size() : 0, SQLITE_STATIC) == SQLITE_OK &&
         sqlite3_step(put.get()) == SQLITE_DONE;
  }
  if (!ok) {
    // The message is copied first, since ROLLBACK runs on the same connection and would replace
    // it.
    const std::string why = failure("write");
    (void)exec("ROLLBACK");
    return make_error(why);
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail; the
    // rollback ends it.
    const std::string why = failure("commit");
    (void)exec("ROLLBACK");
    return make_error(why);
  }
  return {};
}

Result<std::map<std::string, KeyStore::Value>> KeyStore::read_all() const {
  Statement all(db_, "SELECT key, removed, value FROM keys");
  if (!all.ok()) return make_error(failure("read"));
  std::map<std::string, Value> out;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(all.get())) == SQLITE_ROW) {
    const std::string key = column_text(all.get(), 0);
    if (sqlite3_column_int(all.get(), 1) != 0) {
      out[key] = std::nullopt;
    } else {
      out[key] = column_text(all.get(), 2);
    }
  }
  // Any result but a row ends the loop. Without this check a read broken off midway would pass for
  // the whole table.
  if (step != SQLITE_DONE) return make_error(failure("read"));
  return out;
}

Result<KeyStore::Value> KeyStore::read(std::string_view key) const {
  Statement one(db_, "SELECT removed, value FROM keys WHERE key = ?1");
  if (!one.ok() || !one.bind_text(1, key)) return make_error(failure("read"));
  const int step = sqlite3_step(one.get());
  // No row and a removal mark both give an empty Value here; a caller that must tell them apart
  // needs read_all.
  if (step == SQLITE_DONE) return Value();
  if (step != SQLITE_ROW) return make_error(failure("read"));
  if (sqlite3_column_int(one.get(), 0) != 0) return Value();
  return Value(column_text(one.get(), 1));
}

Result<std::optional<std::string>> KeyStore::note(std::string_view name) const {
  Statement one(db_, "SELECT value FROM notes WHERE name = ?1");
  if (!one.ok() || !one.bind_text(1, name)) return make_error(failure("read"));
  const int step = sqlite3_step(one.get());
  // A note never set is a success holding nullopt, distinct from a note set to an empty text.
  if (step == SQLITE_DONE) return std::optional<std::string>();
  if (step != SQLITE_ROW) return make_error(failure("read"));
  return std::optional<std::string>(column_text(one.get(), 0));
}

Status KeyStore::set_note(std::string_view name, std::string_view value) {
  Statement put(db_,
                "INSERT INTO notes (name, value) VALUES (?1, ?2) "
                "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
  if (!put.ok() || !put.bind_text(1, name) || !put.bind_text(2, value) || sqlite3_step(put.get()) != SQLITE_DONE) {
    return make_error(failure("write"));
  }
  return {};
}

}  // namespace salvek::shell
