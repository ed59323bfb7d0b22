#pragma once
// A thin wrapper over one SQLite connection: statements with bound values,
// rows read back as byte strings. Text is stored as BLOBs, because it is GBK
// and SQLite's text is UTF-8.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace backoffice {

class Database {
 public:
  using Value = std::variant<std::string_view, std::int64_t>;
  using Row = std::vector<std::string>;

  // Opens or creates the database file for reading and writing. Null, with
  // `error` set, on failure, and when the file can only be read: SQLite
  // would otherwise open it read-only and every later write would fail.
  static std::unique_ptr<Database> Open(const std::string& path, std::string& error);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one statement with `values` bound to its ? in order. False on failure.
  bool Run(std::string_view sql, std::initializer_list<Value> values = {});
  // Runs a query and hands each row's columns to `row`. False on failure.
  bool Query(std::string_view sql, std::initializer_list<Value> values, const std::function<void(const Row&)>& row);
  // Runs `writes` in one transaction and commits it when they all succeed;
  // otherwise rolls every one of them back. False when nothing was written.
  bool Transaction(const std::function<bool()>& writes);
  const std::string& last_error() const { return last_error_; }
  // The last failure was SQLite finding no database in the file (another kind of file).
  bool last_failure_not_a_database() const { return not_a_database_; }

 private:
  explicit Database(sqlite3* connection) : connection_(connection) {}
  bool Step(std::string_view sql, std::initializer_list<Value> values, const std::function<void(const Row&)>* row);

  sqlite3* connection_;
  std::string last_error_;
  bool not_a_database_ = false;
};

}  // namespace backoffice
