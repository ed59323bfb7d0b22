#include "site_store.h"

#include <cstdlib>

#include "database.h"
#include "site_seed.h"

namespace backoffice {

namespace {

constexpr std::string_view kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (name BLOB PRIMARY KEY, password BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS settings (account BLOB, key TEXT, value BLOB, PRIMARY KEY (account, key))",
    "CREATE TABLE IF NOT EXISTS entries (account BLOB, kind TEXT, id INTEGER, field TEXT, value BLOB,"
    " PRIMARY KEY (account, kind, id, field))",
    "CREATE TABLE IF NOT EXISTS counters (account BLOB, kind TEXT, next INTEGER, PRIMARY KEY (account, kind))",
};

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
  for (std::string_view statement : kSchema) {
    if (!database->Run(statement)) {
      error = database->last_error();
      return false;
    }
  }
  std::lock_guard lock(mutex_);
  database_ = std::move(database);
  Load();
  return true;
}

void SiteStore::Load() {
  database_->Query("SELECT account, key, value FROM settings", {},
                   [&](const Database::Row& row) { sites_[row[0]].settings[row[1]] = row[2]; });
  database_->Query("SELECT account, kind, id, field, value FROM entries", {}, [&](const Database::Row& row) {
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

void SiteStore::AddAccount(const std::string& account, const std::string& password) {
  std::lock_guard lock(mutex_);
  if (database_) database_->Run("INSERT OR REPLACE INTO accounts VALUES (?, ?)", {account, password});
}

void SiteStore::SeedDemo(const std::string& account) {
  {
    std::lock_guard lock(mutex_);
    if (sites_.contains(account)) return;
  }
  Values settings = DefaultSettings(account);
  for (auto& [key, value] : DemoSettings()) settings[key] = value;
  SaveSettings(account, settings);
  for (const DemoEntry& entry : DemoEntries()) {
    Add(account, CollectionOfKind(entry.kind), entry.values, entry.stamp);
  }
}

SiteStore::Site& SiteStore::SiteOf(std::string_view account) {
  auto it = sites_.find(account);
  if (it != sites_.end()) return it->second;
  Site& site = sites_[std::string(account)];
  site.settings = DefaultSettings(account);
  return site;
}

std::string SiteStore::Setting(std::string_view account, std::string_view key) {
  std::lock_guard lock(mutex_);
  const Values& settings = SiteOf(account).settings;
  auto it = settings.find(key);
  return it != settings.end() ? it->second : std::string();
}

void SiteStore::SaveSettings(std::string_view account, const Values& values) {
  std::lock_guard lock(mutex_);
  Site& site = SiteOf(account);
  for (const auto& [key, value] : values) site.settings[key] = value;
  if (!database_) return;
  // All the site's settings, its defaults too, so that a restart finds the whole site.
  database_->Run("BEGIN");
  for (const auto& [key, value] : site.settings) {
    database_->Run("INSERT OR REPLACE INTO settings VALUES (?, ?, ?)", {account, key, value});
  }
  database_->Run("COMMIT");
}

void SiteStore::WriteEntry(std::string_view account, std::string_view kind, int id, const Values& values) {
  for (const auto& [key, value] : values) {
    database_->Run("INSERT OR REPLACE INTO entries VALUES (?, ?, ?, ?, ?)",
                   {account, kind, std::int64_t{id}, key, value});
  }
}

std::vector<Entry> SiteStore::Entries(std::string_view account, const Collection& collection) {
  std::lock_guard lock(mutex_);
  std::vector<Entry> entries;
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

int SiteStore::Add(std::string_view account, const Collection& collection, Values values, const std::string& stamp) {
  for (const Field& field : collection.fields) {
    if (field.kind == FieldKind::kStamp) values[field.key] = stamp;
  }
  std::lock_guard lock(mutex_);
  Site& site = SiteOf(account);
  int& next = site.next_ids[collection.kind];
  if (next == 0) next = 1;
  const int id = next++;
  site.lists[collection.kind][id] = values;
  if (database_) {
    database_->Run("BEGIN");
    WriteEntry(account, collection.kind, id, values);
    database_->Run("INSERT OR REPLACE INTO counters VALUES (?, ?, ?)", {account, collection.kind, std::int64_t{next}});
    database_->Run("COMMIT");
  }
  return id;
}

bool SiteStore::Update(std::string_view account, const Collection& collection, int id, const Values& values) {
  std::lock_guard lock(mutex_);
  auto& list = SiteOf(account).lists[collection.kind];
  auto it = list.find(id);
  if (it == list.end()) return false;
  for (const auto& [key, value] : values) it->second[key] = value;
  if (database_) {
    database_->Run("BEGIN");
    WriteEntry(account, collection.kind, id, values);
    database_->Run("COMMIT");
  }
  return true;
}

bool SiteStore::Remove(std::string_view account, const Collection& collection, int id) {
  std::lock_guard lock(mutex_);
  if (SiteOf(account).lists[collection.kind].erase(id) == 0) return false;
  if (database_) {
    database_->Run("DELETE FROM entries WHERE account = ? AND kind = ? AND id = ?",
                   {account, collection.kind, std::int64_t{id}});
  }
  return true;
}

}  // namespace backoffice
