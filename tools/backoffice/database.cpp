/*
 * Runs SQL on the one SQLite connection that a Database owns and closes when destroyed. Open makes
 * the connection, and refuses a file that SQLite could only open for reading. Run and Query both
 * go through Step, which prepares, binds, steps and finalizes one statement per call. Any failure
 * stores SQLite's message in last_error_, and notes whether it was SQLITE_NOTADB. Transaction
 * wraps a callback's writes in BEGIN IMMEDIATE and COMMIT, and rolls back on failure while keeping
 * the error of the step that failed.
 */
#include "database.h"

#include <sqlite3.h>

namespace backoffice {

std::unique_ptr<Database> Database::Open(const std::string& path, std::string& error) {
  sqlite3* connection = nullptr;
  // A failed open can still hand back a handle that holds the message, so the message is read from
  // it before it is closed.
  if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = connection != nullptr ? sqlite3_errmsg(connection) : "out of memory";
    sqlite3_close(connection);
    return nullptr;
  }
  // SQLite quietly opens a file that cannot be written in read-only mode; sqlite3_db_readonly
  // returns 1 in that case.
  if (sqlite3_db_readonly(connection, "main") == 1) {
    error = "the file can be read but not written";
    sqlite3_close(connection);
    return nullptr;
  }
  // A lock held for a moment by a reader of the file is waited for.
  sqlite3_busy_timeout(connection, 2000);
  return std::unique_ptr<Database>(new Database(connection));
}

Database::~Database() {
  sqlite3_close(connection_);
}

bool Database::Run(std::string_view sql, std::initializer_list<Value> values) {
  return Step(sql, values, nullptr);
}

bool Database::Query(std::string_view sql, std::initializer_list<Value> values,
                     const std::function<void(const Row&)>& row) {
  return Step(sql, values, &row);
}

bool Database::Transaction(const std::function<bool()>& writes) {
  // IMMEDIATE takes the write lock at the start, so a competing writer makes this step fail rather
  // than one of the writes halfway through.
  if (!Run("BEGIN IMMEDIATE")) return false;
  if (writes() && Run("COMMIT")) return true;
  // The statement that failed set last_error_; the rollback keeps it.
  const std::string error = last_error_;
  // Autocommit is 0 only while the transaction is still open. If SQLite has already rolled it
  // back, no ROLLBACK is sent, since that would fail and replace the message.
  if (sqlite3_get_autocommit(connection_) == 0) Run("ROLLBACK");
  last_error_ = error;
  return false;
}

bool Database::Step(std::string_view sql, std::initializer_list<Value> values,
                    const std::function<void(const Row&)>* row) {
  sqlite3_stmt* statement = nullptr;
  // The length is passed, so the view needs no terminating null.
  if (sqlite3_prepare_v2(connection_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    last_error_ = sqlite3_errmsg(connection_);
    not_a_database_ = sqlite3_errcode(connection_) == SQLITE_NOTADB;
    return false;
  }
  // SQLite numbers its parameters from 1.
  int index = 1;
  for (const Value& value : values) {
    if (const auto* text = std::get_if<std::string_view>(&value)) {
      // The text is bound as a BLOB so its GBK bytes are stored unchanged. SQLITE_TRANSIENT makes
      // SQLite copy them before the call returns.
      sqlite3_bind_blob(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_int64(statement, index, std::get<std::int64_t>(value));
    }
    ++index;
  }
  int status = SQLITE_ROW;
  while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    // Run still steps to SQLITE_DONE, so a statement that returns rows is carried out in full.
    if (row == nullptr) continue;
    Row columns;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      // A NULL column and a zero-length BLOB both give a null pointer here, and both are read as
      // empty text.
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
      columns.emplace_back(bytes != nullptr ? bytes : "",
                           bytes != nullptr ? static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) : 0);
    }
    (*row)(columns);
  }
  // Any other status, for example a constraint failure or a busy lock after the timeout, counts as
  // a failure.
  const bool done = status == SQLITE_DONE;
  if (!done) {
    last_error_ = sqlite3_errmsg(connection_);
    not_a_database_ = sqlite3_errcode(connection_) == SQLITE_NOTADB;
  }
  sqlite3_finalize(statement);
  return done;
}

}  // namespace backoffice
