#pragma once
// Every account's site: its settings and its lists, in memory, and with a
// data file also in a small SQLite database, so that a restarted simulator
// finds them again. Shared by the server's worker threads; it locks itself.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "options.h"
#include "site_schema.h"

namespace backoffice {

using Values = std::map<std::string, std::string, std::less<>>;

struct Entry {
  int id = 0;
  Values values;  // by field key, GBK
};

class Database;

class SiteStore {
 public:
  // Memory only.
  SiteStore();
  ~SiteStore();
  SiteStore(const SiteStore&) = delete;
  SiteStore& operator=(const SiteStore&) = delete;

  // Keeps everything in the SQLite file `path` as well, and loads what it
  // holds. The file is this simulator's alone until the store goes: the
  // memory holds the whole site, so a second simulator writing the same
  // file would lose the first one's changes. False, with `error` set, when
  // the file cannot be opened, read or written, is in use by another
  // simulator, or holds tables that are not the simulator's own.
  bool Open(const std::string& path, std::string& error);
  // Lets the data file go, for another simulator; memory only from then on.
  void Close();

  // Every change below is written to the data file before it is made in
  // memory: when the write fails, the change is not made at all, and the
  // call says so (false, an empty id, or kFailed).

  // Accounts that were registered, with their passwords, as stored.
  std::vector<std::pair<std::string, std::string>> Accounts() const;
  bool AddAccount(const std::string& account, const std::string& password);

  // Gives `account` the demo site's settings and lists when it has no site
  // yet. Any other account gets a plain site on first use.
  bool SeedDemo(const std::string& account, const DemoSize& size = {});

  std::string Setting(std::string_view account, std::string_view key);
  bool SaveSettings(std::string_view account, const Values& values);

  enum class Change { kDone, kMissing, kFailed };

  // The entries of a list, in the order they were added.
  std::vector<Entry> Entries(std::string_view account, const Collection& collection);
  std::optional<Entry> Find(std::string_view account, const Collection& collection, int id);
  // Adds an entry and returns its id; `stamp` fills the collection's time field.
  std::optional<int> Add(std::string_view account, const Collection& collection, Values values,
                         const std::string& stamp);
  // Replaces the posted fields of an entry; kMissing when there is none.
  Change Update(std::string_view account, const Collection& collection, int id, const Values& values);
  Change Remove(std::string_view account, const Collection& collection, int id);
  // Why the last write failed, for the error page.
  std::string last_error() const;

 private:
  struct Site {
    Values settings;
    std::map<std::string, std::map<int, Values>, std::less<>> lists;
    std::map<std::string, int, std::less<>> next_ids;
  };
  Site& SiteOf(std::string_view account);
  void Load();
  // Whether writing an entry may replace one that the file holds already.
  enum class Existing { kRefuse, kReplace };
  // Writes the values of one entry to the database; the caller holds the
  // lock and a transaction.
  bool WriteEntry(std::string_view account, std::string_view kind, int id, const Values& values, Existing existing);
  // Runs `writes` in one transaction when there is a data file; true without one.
  bool Write(const std::function<bool(Database&)>& writes);

  mutable std::mutex mutex_;
  std::string last_error_;
  std::map<std::string, Site, std::less<>> sites_;
  std::unique_ptr<Database> database_;
};

// The settings a new site starts with, for `account`.
Values DefaultSettings(std::string_view account);

}  // namespace backoffice
