/*
 * Keeps every account's site in memory maps and, when a data file is open, mirrors each change
 * into SQLite. Open claims the file under an exclusive lock and checks that it holds only the
 * simulator's tables with the expected columns. It then creates what is missing and loads
 * settings, entry fields and id counters into memory. Each change takes the mutex, writes through
 * Write in one transaction and only then updates memory, so a failed write leaves memory as it
 * was. Without a file, Write succeeds at once and the store lives in memory alone.
 */
#include "site_store.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "database.h"
#include "site_seed.h"

namespace backoffice {

namespace {

// Entries are stored one row per field, keyed by account, kind, id and field name. Counters keep
// each list's next id, so removed ids are not handed out again after a restart.
constexpr std::string_view kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (name BLOB PRIMARY KEY, password BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS settings (account BLOB, key TEXT, value BLOB, PRIMARY KEY (account, key))",
    "CREATE TABLE IF NOT EXISTS entries (account BLOB, kind TEXT, id INTEGER, field TEXT, value BLOB,"
    " PRIMARY KEY (account, kind, id, field))",
    "CREATE TABLE IF NOT EXISTS counters (account BLOB, kind TEXT, next INTEGER, PRIMARY KEY (account, kind))",
};
constexpr std::string_view kTables[] = {"accounts", "settings", "entries", "counters"};
// Marks a file as the simulator's own ("JLZB"), in SQLite's header.
constexpr std::int64_t kApplicationId = 0x4A4C5A42;

// A table's columns as one line: name, type, key position and NOT NULL of each.
std::string ShapeOf(Database& database, std::string_view table) {
  std::string shape;
  database.Query("SELECT name, type, pk, \"notnull\" FROM pragma_table_info(CAST(? AS TEXT))", {table},
                 [&](const Database::Row& row) { shape += row[0] + ' ' + row[1] + ' ' + row[2] + ' ' + row[3] + ';'; });
  return shape;
}

// The shapes the schema gives the tables, read from a database in memory.
std::vector<std::string> OwnShapes() {
  std::string error;
  // A throwaway in-memory database built from kSchema gives the reference shapes, so the check
  // always follows the schema as written.
  std::unique_ptr<Database> scratch = Database::Open(":memory:", error);
  std::vector<std::string> shapes;
  if (!scratch) return shapes;
  for (std::string_view statement : kSchema) scratch->Run(statement);
  for (std::string_view table : kTables) shapes.push_back(ShapeOf(*scratch, table));
  return shapes;
}

// Empty text when the file holds nothing but the simulator's own tables,
// each with its own columns (or none of them yet); else what is wrong.
std::string ForeignContent(Database& database) {
  std::string marker;
  database.Query("PRAGMA application_id", {}, [&](const Database::Row& row) { marker = row[0]; });
  // An application id of 0 is SQLite's value for a file that never set one, such as a new file, so
  // it passes as well as the simulator's own id.
  if (marker != "0" && marker != std::to_string(kApplicationId)) {
    return "it belongs to another program (application id " + marker + ")";
  }
  std::string foreign;
  // SQLite's own sqlite_ tables are left out; any other name not in kTables is collected into a
  // list such as "users, orders".
  database.Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", {},
                 [&](const Database::Row& row) {
                   if (std::find(std::begin(kTables), std::end(kTables), row[0]) == std::end(kTables)) {
                     foreign += (foreign.empty() ? "" : ", ") + row[0];
                   }
                 });
  if (!foreign.empty()) return "it holds tables of another program (" + foreign + ")";
  const std::vector<std::string> own = OwnShapes();
  for (std::size_t n = 0; n < own.size(); ++n) {
    const std::string shape = ShapeOf(database, kTables[n]);
    // An empty shape means the table is not there yet and the schema statements will create it, so
    // only a table that exists with other columns is refused.
    if (!shape.empty() && shape != own[n]) {
      return "its table " + std::string(kTables[n]) + " has other columns than the simulator's";
    }
  }
  return {};
}

// Takes the file for this connection alone, checks it and creates what is
// missing, in one transaction. The exclusive lock stays after the commit.
std::string Claim(Database& database) {
  // A text file or any other that is no SQLite database says so, rather
  // than passing for a file in use.
  if (!database.Query("PRAGMA schema_version", {}, [](const Database::Row&) {}) &&
      database.last_failure_not_a_database()) {
    return "it is not a database: the simulator keeps its data in an SQLite file of its own, and this file holds "
           "something else (" +
           database.last_error() + ")";
  }
  // With locking_mode EXCLUSIVE, SQLite keeps the lock after the transaction ends, so the file
  // stays this connection's until it is closed. BEGIN EXCLUSIVE fails at once if another
  // connection holds the file.
  if (!database.Run("PRAGMA locking_mode = EXCLUSIVE") || !database.Run("BEGIN EXCLUSIVE")) {
    return "it is in use, by another simulator or another program (" + database.last_error() + ")";
  }
  std::string refused = ForeignContent(database);
  if (refused.empty()) {
    for (std::string_view statement : kSchema) {
      if (!database.Run(statement)) refused = database.last_error();
    }
  }
  // A real write, so that a file that takes none is found now rather than at the first save.
  if (refused.empty() && !database.Run("PRAGMA application_id = " + std::to_string(kApplicationId))) {
    refused = database.last_error();
  }
  if (refused.empty() && !database.Run("COMMIT")) refused = database.last_error();
  // Any failure above rolls the transaction back, so a refused file is left as it was.
  if (!refused.empty()) database.Run("ROLLBACK");
  return refused;
}

}  // namespace

Values DefaultSettings(std::string_view account) {
  Values values;
  for (const Field& field : SettingFields()) {
    if (!field.options.empty() && field.kind != FieldKind::kCheckboxes) values[field.key] = field.options[0];
  }
  values["WangZhanMingCheng"] = std::string(account) + "的网站";
  values["BanQuanXinXi"] = "版权所有 " + std::string(account);
  values["MuBan"] = "5";
  return values;
}

SiteStore::SiteStore() = default;
SiteStore::~SiteStore() = default;

bool SiteStore::Open(const std::string& path, std::string& error) {
  std::unique_ptr<Database> database = Database::Open(path, error);
  if (!database) return false;
  // The file is claimed before database_ is set, so a refused file never becomes the store's.
  error = Claim(*database);
  if (!error.empty()) return false;
  std::lock_guard lock(mutex_);
  database_ = std::move(database);
  Load();
  return true;
}

void SiteStore::Close() {
  std::lock_guard lock(mutex_);
  database_.reset();
}

void SiteStore::Load() {
  database_->Query("SELECT account, key, value FROM settings", {},
                   [&](const Database::Row& row) { sites_[row[0]].settings[row[1]] = row[2]; });
  database_->Query("SELECT account, kind, id, field, value FROM entries", {}, [&](const Database::Row& row) {
    // The id arrives as text and becomes the int key; each row fills one field of one entry.
    sites_[row[0]].lists[row[1]][std::atoi(row[2].c_str())][row[3]] = row[4];
  });
  database_->Query("SELECT account, kind, next FROM counters", {},
                   [&](const Database::Row& row) { sites_[row[0]].next_ids[row[1]] = std::atoi(row[2].c_str()); });
}

std::vector<std::pair<std::string, std::string>> SiteStore::Accounts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, std::string>> accounts;
  if (database_) {
    database_->Query("SELECT name, password FROM accounts", {},
                     [&](const Database::Row& row) { accounts.emplace_back(row[0], row[1]); });
  }
  return accounts;
}

bool SiteStore::AddAccount(const std::string& account, const std::string& password) {
  std::lock_guard lock(mutex_);
  return Write([&](Database& database) {
    return database.Run("INSERT OR REPLACE INTO accounts VALUES (?, ?)", {account, password});
  });
}

bool SiteStore::SeedDemo(const std::string& account, const DemoSize& size) {
  {
    std::lock_guard lock(mutex_);
    // An account that already has a site, from the file or from earlier use, is left alone. The
    // lock is released before SaveSettings and Add, because they lock the same non-recursive mutex
    // themselves.
    if (sites_.contains(account)) return true;
  }
  Values settings = DefaultSettings(account);
  // Demo values overlay the defaults, so the settings the demo leaves out, such as language and
  // template, keep their defaults.
  for (auto& [key, value] : DemoSettings()) settings[key] = value;
  if (!SaveSettings(account, settings)) return false;
  for (const DemoEntry& entry : DemoEntries(size)) {
    if (!Add(account, CollectionOfKind(entry.kind), entry.values, entry.stamp)) return false;
  }
  return true;
}

SiteStore::Site& SiteStore::SiteOf(std::string_view account) {
  auto it = sites_.find(account);
  if (it != sites_.end()) return it->second;
  // An account not seen before gets DefaultSettings on its first call, even from Setting, Entries
  // or Find. Its site stays in memory only until something is written for it.
  Site& site = sites_[std::string(account)];
  site.settings = DefaultSettings(account);
  return site;
}

bool SiteStore::Write(const std::function<bool(Database&)>& writes) {
  if (!database_) return true;
  if (database_->Transaction([&] { return writes(*database_); })) return true;
  last_error_ = database_->last_error();
  return false;
}

std::string SiteStore::last_error() const {
  std::lock_guard lock(mutex_);
  return last_error_;
}

std::string SiteStore::Setting(std::string_view account, std::string_view key) {
  std::lock_guard lock(mutex_);
  const Values& settings = SiteOf(account).settings;
  auto it = settings.find(key);
  return it != settings.end() ? it->second : std::string();
}

bool SiteStore::SaveSettings(std::string_view account, const Values& values) {
  std::lock_guard lock(mutex_);
  Site& site = SiteOf(account);
  // Changes go onto a copy, so memory keeps the old settings when the write fails.
  Values saved = site.settings;
  for (const auto& [key, value] : values) saved[key] = value;
  // All the site's settings, its defaults too, so that a restart finds the whole site.
  const bool written = Write([&](Database& database) {
    return std::all_of(saved.begin(), saved.end(), [&](const auto& setting) {
      return database.Run("INSERT OR REPLACE INTO settings VALUES (?, ?, ?)", {account, setting.first, setting.second});
    });
  });
  if (written) site.settings = std::move(saved);
  return written;
}

bool SiteStore::WriteEntry(std::string_view account, std::string_view kind, int id, const Values& values,
                           Existing existing) {
  // kRefuse uses a plain INSERT, so an id that the file already holds for this kind breaks the
  // primary key instead of overwriting its fields.
  const std::string_view sql = existing == Existing::kReplace ? "INSERT OR REPLACE INTO entries VALUES (?, ?, ?, ?, ?)"
                                                              : "INSERT INTO entries VALUES (?, ?, ?, ?, ?)";
  return std::all_of(values.begin(), values.end(), [&](const auto& field) {
    return database_->Run(sql, {account, kind, std::int64_t{id}, field.first, field.second});
  });
}

std::vector<Entry> SiteStore::Entries(std::string_view account, const Collection& collection) {
  std::lock_guard lock(mutex_);
  std::vector<Entry> entries;
  // Lists are maps keyed by id, and ids only grow, so ascending id is also the order of adding.
  for (const auto& [id, values] : SiteOf(account).lists[collection.kind]) entries.push_back({id, values});
  return entries;
}

std::optional<Entry> SiteStore::Find(std::string_view account, const Collection& collection, int id) {
  std::lock_guard lock(mutex_);
  const auto& list = SiteOf(account).lists[collection.kind];
  auto it = list.find(id);
  if (it == list.end()) return std::nullopt;
  return Entry{it->first, it->second};
}

std::optional<int> SiteStore::Add(std::string_view account, const Collection& collection, Values values,
                                  const std::string& stamp) {
  for (const Field& field : collection.fields) {
    if (field.kind == FieldKind::kStamp) values[field.key] = stamp;
  }
  std::lock_guard lock(mutex_);
  Site& site = SiteOf(account);
  // A list with no counter reads 0 and starts at id 1. After ids 1 to 3 are added, the counter is
  // 4; removing id 3 leaves it at 4, so the next entry gets 4.
  const int id = std::max(site.next_ids[collection.kind], 1);
  // The entry's fields and the raised counter are written in one transaction.
  const bool written = Write([&](Database&) {
    return WriteEntry(account, collection.kind, id, values, Existing::kRefuse) &&
           database_->Run("INSERT OR REPLACE INTO counters VALUES (?, ?, ?)",
                          {account, collection.kind, std::int64_t{id + 1}});
  });
  if (!written) return std::nullopt;
  site.next_ids[collection.kind] = id + 1;
  site.lists[collection.kind][id] = std::move(values);
  return id;
}

SiteStore::Change SiteStore::Update(std::string_view account, const Collection& collection, int id,
                                    const Values& values) {
  std::lock_guard lock(mutex_);
  auto& list = SiteOf(account).lists[collection.kind];
  auto it = list.find(id);
  if (it == list.end()) return Change::kMissing;
  if (!Write([&](Database&) { return WriteEntry(account, collection.kind, id, values, Existing::kReplace); })) {
    return Change::kFailed;
  }
  // Only the posted keys are written and merged, so fields that are not in `values` keep their old
  // value in the file and in memory.
  for (const auto& [key, value] : values) it->second[key] = value;
  return Change::kDone;
}

SiteStore::Change SiteStore::Remove(std::string_view account, const Collection& collection, int id) {
  std::lock_guard lock(mutex_);
  auto& list = SiteOf(account).lists[collection.kind];
  if (!list.contains(id)) return Change::kMissing;
  if (!Write([&](Database& database) {
        // Deletes every field row of the entry and leaves the counter as it is.
        return database.Run("DELETE FROM entries WHERE account = ? AND kind = ? AND id = ?",
                            {account, collection.kind, std::int64_t{id}});
      })) {
    return Change::kFailed;
  }
  list.erase(id);
  return Change::kDone;
}

}  // namespace backoffice
