// The data file: a change that the file does not take is neither reported
// as saved nor kept in memory; a file of another program, or one that
// another simulator holds, stops the start and is left as it was.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "pages.h"
#include "registration.h"
#include "site_pages.h"
#include "support.h"

namespace backoffice::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kSettings[] = "/User_User/Admin_wangzhanjibenshezhi.asp";
constexpr char kNameSetting[] = "/User_User/Admin_WangZhanMingChengSheZhi.asp";
constexpr char kArticles[] = "/User_User/Admin_wangzhanneirongguanli.asp";
// The site name the first start writes into a new data file.
constexpr char kDemoSiteName[] = "霁蓝舟示范网站";

// A fresh path in the temporary folder, removed with the object.
class TempFile {
 public:
  // The process id keeps test processes that run at once apart. Removing the path here means a
  // file left by an earlier run plays no part.
  explicit TempFile(const std::string& name)
      : path_(fs::temp_directory_path() / ("jlz-" + name + "-" + std::to_string(::getpid()) + ".db")) {
    fs::remove(path_);
  }
  ~TempFile() {
    fs::remove(path_);
    // SQLite's rollback journal sits next to the file under this name.
    fs::remove(path_.string() + "-journal");
  }
  std::string str() const { return path_.string(); }

 private:
  fs::path path_;
};

// Runs SQL on the file as another program would. False on any failure.
bool RunSql(const std::string& file, const std::string& sql) {
  // sqlite3_close on a null handle does nothing, and sqlite3_open can hand back a handle even when
  // it fails, so the handle is closed on every path.
  sqlite3* db = nullptr;
  const bool opened = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
  // SQL runs only on a file that opened.
  const bool ran = opened && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ran;
}

// The names of the file's tables, in order.
std::string TablesOf(const std::string& file) {
  sqlite3* db = nullptr;
  std::string names;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
    // The callback appends each name and a space, for example "accounts counters entries settings
    // ". The string stays empty if the file does not open.
    sqlite3_exec(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += std::string(values[0]) + " ";
          return 0;
        },
        &names, nullptr);
  }
  sqlite3_close(db);
  return names;
}

// The captcha is fixed so LogInAsDemo knows the digits it must post.
Options WithData(const std::string& file) {
  Options options;
  options.captcha = "1234";
  options.data_file = file;
  return options;
}

bool LogInAsDemo(Browser& browser) {
  return browser.Get("/User_User/Admin_VerifyCode.asp").ok &&
         TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, "1234").body) == kBackOfficeTitle;
}

std::string ShownName(const std::string& html) {
  std::smatch match;
  // Captures the value attribute of the name input. "(none)" when the input is missing, so a
  // comparison fails with a readable message.
  static const std::regex input("name=\"WangZhanMingCheng\"[^>]*value=\"([^\"]*)\"");
  return std::regex_search(html, match, input) ? match[1].str() : "(none)";
}

// The numbers of the list's rows, as its first column shows them.
std::string ListedIds(const std::string& html) {
  std::string ids;
  // For "<tr><td>46</td>..." this adds "46 ". Rows whose first cell is not a number are skipped.
  static const std::regex row("<tr><td>([0-9]+)</td>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it) {
    ids += (*it)[1].str() + " ";
  }
  return ids;
}

Fields NameFields(const std::string& name) {
  return {{"WangZhanMingCheng", name}};
}

// The file refuses every change from the second start on: its triggers stand
// for a full disk or a failing medium, which answer a write the same way.
TEST(DataFileWrites, AChangeTheFileRefusesIsAnErrorAndIsNotKeptInMemory) {
  // The first server lives only inside these braces, so it has let go of the file before another
  // program adds triggers to it. The DataFileStart tests show that a running simulator holds the
  // file.
  TempFile file("refusing");
  {
    TestServer first(WithData(file.str()));
    ASSERT_TRUE(first.started()) << "the demo site is written at the first start";
  }
  // The triggers abort every insert into settings, entries and accounts, and every delete from
  // entries, with the message "disk full".
  ASSERT_TRUE(
      RunSql(file.str(),
             "CREATE TRIGGER no_settings BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
             "CREATE TRIGGER no_entries BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
             "CREATE TRIGGER no_removal BEFORE DELETE ON entries BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
             "CREATE TRIGGER no_accounts BEFORE INSERT ON accounts BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
  {
    // The file already holds the demo site, and this start succeeds in spite of the triggers. The
    // last DataFileStart case shows a fresh file with such a trigger stopping the start.
    TestServer server(WithData(file.str()));
    ASSERT_TRUE(server.started()) << server.port();
    Browser owner(server.port());
    ASSERT_TRUE(LogInAsDemo(owner));
    // The article numbers before any change, compared after each refused change.
    const std::string list = ListedIds(owner.Get(kArticles).body);
    struct Case {
      const char* what;
      std::string target;
      Fields fields;
    };
    // Each case is one POST that would write: a setting, the general settings, a new article, an
    // edit of article 45 and a removal of article 45.
    const Case cases[] = {
        {"a new site name", kNameSetting, NameFields("不会保存的名称")},
        {"the general settings",
         kSettings,
         {{"WangZhanMingCheng", "也不会保存"},
          {"GuanJianZi", ""},
          {"MiaoShu", ""},
          {"YuYan", "English"},
          {"ZhuangTai", "正常开放"},
          {"DianHua", ""},
          {"Email", ""}}},
        {"a new article",
         kArticles,
         {{"action", "save"}, {"BiaoTi", "新文章"}, {"LanMu", "公司新闻"}, {"NeiRong", "x"}}},
        {"an edited article",
         kArticles,
         {{"action", "save"}, {"id", "45"}, {"BiaoTi", "改过"}, {"LanMu", "公司新闻"}, {"NeiRong", "x"}}},
        {"a deleted article", kArticles, {{"action", "remove"}, {"id", "45"}}},
    };
    int held = 0;  // changes refused, reported so and not kept
    for (const Case& c : cases) {
      const Answer answer = owner.Post(c.target, c.fields);
      EXPECT_EQ(TitleOf(answer.body), kErrorTitle) << c.what;
      EXPECT_EQ(answer.body.find(kSavedNotice), std::string::npos) << c.what;
      EXPECT_EQ(answer.body.find(kDeletedNotice), std::string::npos) << c.what;
      EXPECT_NE(answer.body.find("disk full"), std::string::npos) << c.what << ": the page says why";
      // Memory holds what the file holds.
      EXPECT_EQ(ShownName(owner.Get(kNameSetting).body), kDemoSiteName) << c.what;
      const std::string articles = owner.Get(kArticles).body;
      EXPECT_EQ(ListedIds(articles), list) << c.what;
      EXPECT_EQ(articles.find("改过"), std::string::npos) << c.what;
      // Adds one only when all three checks held for this case.
      held += TitleOf(answer.body) == kErrorTitle && ShownName(owner.Get(kNameSetting).body) == kDemoSiteName &&
              ListedIds(articles) == list;
    }
    // A registration that the file does not take is no registration.
    Browser newcomer(server.port());
    ASSERT_TRUE(newcomer.Get("/User_User/Admin_VerifyCode.asp").ok);
    RegistrationForm form = {"jlzuser9",  "secret1",  "secret1",      "霁蓝舟", "110101199001011234",
                             "115098112", "12345678", "12345@qq.com", "1234"};
    Fields posted;
    // Values are paired by index with the names from RegistrationInputs().
    for (std::size_t i = 0; i < kRegistrationFieldCount; ++i)
      posted.emplace_back(RegistrationInputs()[i].name, form[i]);
    const Answer registered = newcomer.Post("/User_User/Admin_ZhuCe.asp", posted);
    EXPECT_NE(TitleOf(registered.body), kRegistrationDoneTitle);
    EXPECT_NE(registered.body.find("disk full"), std::string::npos);
    // A fresh picture before the would-be account tries to log in. The failed login shows the
    // account was not kept.
    ASSERT_TRUE(newcomer.Get("/User_User/Admin_VerifyCode.asp").ok);
    EXPECT_EQ(TitleOf(LogIn(newcomer, "jlzuser9", "secret1", "1234").body), kLoginFailedTitle);
    held += TitleOf(registered.body) != kRegistrationDoneTitle;
    RecordProperty("fault", "simulator: the data file refuses every write (full, failing or taken away)");
    RecordProperty("bound", "the error page; nothing kept in memory; nothing reported saved");
    // Out of the five cases plus the registration, six in all.
    RecordProperty("measured", std::to_string(held) + " of " + std::to_string(std::size(cases) + 1) +
                                   " changes (settings, add, edit, delete, registration) refused so");
  }
  // Run while no server holds the file, so the file takes writes again.
  ASSERT_TRUE(
      RunSql(file.str(),
             "DROP TRIGGER no_settings; DROP TRIGGER no_entries; DROP TRIGGER no_removal; DROP TRIGGER no_accounts;"));
  TestServer again(WithData(file.str()));
  ASSERT_TRUE(again.started());
  Browser owner(again.port());
  ASSERT_TRUE(LogInAsDemo(owner));
  EXPECT_EQ(ShownName(owner.Get(kNameSetting).body), kDemoSiteName);
  // Once the file takes writes again, so does the simulator, and the new
  // article's number follows the last one that was saved.
  const Answer added =
      owner.Post(kArticles, {{"action", "save"}, {"BiaoTi", "新文章"}, {"LanMu", "公司新闻"}, {"NeiRong", "x"}});
  EXPECT_NE(added.body.find(kSavedNotice), std::string::npos);
  // The first row is 46, so the refused add used up no number.
  EXPECT_EQ(ListedIds(added.body).substr(0, 3), "46 ");
}

// Files that another program wrote, and a file that takes no write, stop
// the start and keep their tables.
TEST(DataFileStart, AFileOfAnotherProgramStopsTheStartAndIsLeftAlone) {
  struct Case {
    const char* what;
    const char* sql;
    const char* tables;  // what the file holds before and after
    const char* reason;  // part of the error
  };
  // Two files with tables of another program, one with another program's application_id, and one
  // with the simulator's own tables that refuses its first write to settings.
  const Case cases[] = {
      {"a table of the same name with other columns", "CREATE TABLE settings (name TEXT, size INTEGER)", "settings ",
       "other columns"},
      {"tables of other names", "CREATE TABLE photos (id INTEGER, data BLOB)", "photos ", "another program"},
      {"the mark of another program", "PRAGMA application_id = 1234; CREATE TABLE accounts (x)", "accounts ",
       "another program"},
      {"the simulator's own tables in a file that takes no write",
       "CREATE TABLE accounts (name BLOB PRIMARY KEY, password BLOB NOT NULL);"
       "CREATE TABLE settings (account BLOB, key TEXT, value BLOB, PRIMARY KEY (account, key));"
       "CREATE TABLE entries (account BLOB, kind TEXT, id INTEGER, field TEXT, value BLOB,"
       " PRIMARY KEY (account, kind, id, field));"
       "CREATE TABLE counters (account BLOB, kind TEXT, next INTEGER, PRIMARY KEY (account, kind));"
       "CREATE TRIGGER no_settings BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
       "accounts counters entries settings ", "disk full"},
  };
  int refused = 0;
  for (const Case& c : cases) {
    TempFile file("foreign");
    ASSERT_TRUE(RunSql(file.str(), c.sql)) << c.what;
    // Confirms the setup holds exactly the expected tables before the start is tried.
    ASSERT_EQ(TablesOf(file.str()), c.tables) << c.what;
    // BackOffice is used directly so that a failed Start and its start_error can be inspected.
    // Stop is still called afterwards.
    BackOffice server(WithData(file.str()));
    EXPECT_FALSE(server.Start()) << c.what;
    EXPECT_NE(server.start_error().find("data file"), std::string::npos) << c.what << ": " << server.start_error();
    EXPECT_NE(server.start_error().find(c.reason), std::string::npos) << c.what << ": " << server.start_error();
    server.Stop();
    // The failed start added no table.
    EXPECT_EQ(TablesOf(file.str()), c.tables) << c.what << ": nothing was added to the file";
    // Counts a file as refused only when there is an error and the tables are unchanged.
    refused += !server.start_error().empty() && TablesOf(file.str()) == c.tables;
  }
  RecordProperty("fault",
                 "simulator: --data names another program's SQLite file, one that takes no write, or a read-only one");
  RecordProperty("bound", "the start stops (exit code 1) and the file is left as it was");
  RecordProperty("measured", std::to_string(refused) + " of " + std::to_string(std::size(cases)) +
                                 " such files refused and untouched (a read-only file: Program tests)");
}

// A plain text file named by mistake is called what it is, not a file in use.
TEST(DataFileStart, AFileThatIsNoDatabaseIsCalledSoAndLeftAlone) {
  TempFile file("text");
  const std::string text = "jlzdemo,123456\nsettings: none\n";
  // The temporary stream writes and closes at the end of this statement, before Start reads the
  // file.
  std::ofstream(file.str(), std::ios::binary) << text;
  BackOffice server(WithData(file.str()));
  EXPECT_FALSE(server.Start());
  server.Stop();
  EXPECT_NE(server.start_error().find("data file"), std::string::npos) << server.start_error();
  EXPECT_NE(server.start_error().find("not a database"), std::string::npos) << server.start_error();
  // The error must not blame a file held by another simulator.
  EXPECT_EQ(server.start_error().find("in use"), std::string::npos) << server.start_error();
  std::ifstream in(file.str(), std::ios::binary);
  // The whole file is read back and compared byte for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << "the file was changed";
  RecordProperty("fault", "simulator: --data names a plain text file");
  RecordProperty("bound", "the start stops and says the file is not a database; the file is left as it was");
  RecordProperty("measured", server.start_error());
}

TEST(DataFileStart, ASecondSimulatorOnTheSameFileStopsAndTheFirstKeepsItsIds) {
  TempFile file("shared");
  // Declared outside the block so it outlives the second simulator and can be stopped explicitly
  // further down.
  TestServer first(WithData(file.str()));
  {
    ASSERT_TRUE(first.started());
    BackOffice second(WithData(file.str()));
    // The wait is recorded, not asserted.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.Start());
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("fault", "simulator: a second simulator started on the same data file");
    RecordProperty("bound", "the second stops at its start; the first keeps the file and its ids");
    RecordProperty("measured",
                   std::string(second.start_error().find("in use") != std::string::npos ? "the second stopped after "
                                                                                        : "the second started after ") +
                       std::to_string(waited.count()) + " ms");
    EXPECT_NE(second.start_error().find("in use"), std::string::npos) << second.start_error();
    second.Stop();
    Browser owner(first.port());
    ASSERT_TRUE(LogInAsDemo(owner));
    const Answer added =
        owner.Post(kArticles, {{"action", "save"}, {"BiaoTi", "第一台"}, {"LanMu", "公司新闻"}, {"NeiRong", "x"}});
    // The first still numbers the new article 46, so the second's attempt took no id.
    EXPECT_EQ(ListedIds(added.body).substr(0, 3), "46 ");
  }
  // Once the first has stopped, the file is free again and holds its article.
  first.StopOrDie();
  TestServer third(WithData(file.str()));
  ASSERT_TRUE(third.started()) << "the file is held until the simulator stops";
  Browser reader(third.port());
  ASSERT_TRUE(LogInAsDemo(reader));
  // The edit page of article 46 shows the title that the first simulator saved.
  EXPECT_NE(reader.Get(std::string(kArticles) + "?action=edit&id=46").body.find("第一台"), std::string::npos);
}

}  // namespace
}  // namespace backoffice::testing
