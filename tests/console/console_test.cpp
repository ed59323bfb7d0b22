// The console window on the in-memory host: its navigation table, start-up
// timer, notification-area icon, auxiliary commands and remittance window.

#include "console/console_window.h"

#include <set>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/config.h"
#include "console/auxiliary.h"
#include "console/navigation.h"
#include "console/remittance_window.h"
#include "platform/sim/sim_host.h"
#include "support/gbk.h"

namespace jlz::console {
namespace {

using platform::ControlKind;
using platform::MenuItemDesign;
using sim::SimHost;
using sim::SimWindow;

// Directory of the table files (menu.tsv, buttons.tsv) that the navigation tests compare against,
// fixed when the program is built.
const std::string kFixtures = JLZ_FIXTURES;
// The tray icon test expects these same bytes back, so the console's tray icon takes its image
// from the first window.
const platform::Bytes kIcon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};

// A stand-in for the login window: the program's first window, with an icon.
platform::WindowDesign FirstWindowDesign() {
  platform::WindowDesign d;
  d.name = "LoginWindow";
  d.width = 177;
  d.height = 174;
  d.escape_closes = true;
  // The tray icon depends on this field. The last tray test clears it and expects no icon.
  d.icon = kIcon;
  return d;
}

// Runs the program as a user would: the first window opens, then `steps`.
class ConsoleRun : public ::testing::Test {
 protected:
  // Runs the event loop until the program ends. Steps queued with host.Then run inside it, and
  // every test expects an exit code of 0.
  int Run() { return app.Run({.first_window = &first}); }
  SimHost host;
  platform::WindowDesign first = FirstWindowDesign();
  // Members are built in declaration order, so `host` already exists when `app` is given it.
  app::Application app{host};
};

// The path of every menu command, found by walking the live menu to it.
struct MenuCommand {
  // Indices from the top menu down, as host.ChooseMenu takes them: {group, item} or {group, item,
  // subitem}.
  std::vector<int> path;
  std::string group, submenu, caption;
};

// Lists items depth first, each followed by its subitems, so the order matches the fixture rows.
// Group headers get no entry, and items directly under a group get an empty submenu name.
std::vector<MenuCommand> WalkMenu(const std::vector<MenuItemDesign>& groups) {
  std::vector<MenuCommand> commands;
  for (size_t g = 0; g < groups.size(); ++g) {
    for (size_t i = 0; i < groups[g].children.size(); ++i) {
      const auto& item = groups[g].children[i];
      commands.push_back({{int(g), int(i)}, groups[g].caption, "", item.caption});
      for (size_t s = 0; s < item.children.size(); ++s) {
        commands.push_back({{int(g), int(i), int(s)}, groups[g].caption, item.caption, item.children[s].caption});
      }
    }
  }
  return commands;
}

class Navigation : public ConsoleRun {
 protected:
  // The queued step reads `check` only when it runs inside Run, so a test may assign it after
  // SetUp.
  void SetUp() override {
    host.Then([this] {
      app.LoadWindow(ConsoleWindow());
      console = host.FindWindow("ConsoleWindow");
      // The start-up tick fires 3000 ms after the console loads and moves the browser. Advancing
      // past it keeps the tick from overwriting the navigations that follow.
      host.AdvanceBy(3000);  // past the start-up tick
      check();
      // Closing the console ends the program, which lets Run return.
      host.CloseBox(*console);
    });
  }
  std::function<void()> check;
  SimWindow* console = nullptr;
};

TEST_F(Navigation, EveryMenuCommandHasItsCaptionAndPageInMenuOrder) {
  check = [this] {
    // Each row holds the group, the submenu, the caption and the page path. An empty path marks a
    // command that opens no page.
    const auto expected = testing::ReadGbkTable(kFixtures + "/menu.tsv");
    const auto commands = WalkMenu(ConsoleWindow().menu);
    ASSERT_EQ(commands.size(), expected.size());
    for (size_t i = 0; i < commands.size(); ++i) {
      const auto& row = expected[i];
      SCOPED_TRACE(testing::GbkToUtf8(row[2]));
      EXPECT_EQ(commands[i].group, row[0]);
      EXPECT_EQ(commands[i].submenu, row[1]);
      EXPECT_EQ(commands[i].caption, row[2]);
      if (row[3].empty()) continue;
      host.ChooseMenu(*console, commands[i].path);
      // The browser's address is the back-office base address followed by the row's path.
      EXPECT_EQ((*console)["browser"].url, app::BackOfficeBaseAddress() + row[3]);
    }
  };
  EXPECT_EQ(Run(), 0);
}

TEST_F(Navigation, EveryButtonHasItsCaptionAndPage) {
  check = [this] {
    // Rows hold a caption and a path, and buttons are matched by caption.
    for (const auto& row : testing::ReadGbkTable(kFixtures + "/buttons.tsv")) {
      SCOPED_TRACE(testing::GbkToUtf8(row[0]));
      const auto* button = &*std::find_if(console->controls.begin(), console->controls.end(), [&](auto& c) {
        return c.design->kind == ControlKind::Button && c.design->caption == row[0];
      });
      host.Click(*console, button->design->name);
      if (row[1].empty()) {  // the hide button: only the tray icon brings the console back
        EXPECT_FALSE(console->visible);
        // The tray release shows the console again before the next row's button is clicked.
        host.TrayMessage(kTrayIconId, platform::kTrayLeftUp);
        continue;
      }
      EXPECT_EQ((*console)["browser"].url, app::BackOfficeBaseAddress() + row[1]);
    }
  };
  EXPECT_EQ(Run(), 0);
}

TEST(NavigationTable, HasSeventyFiveDistinctPagesAndTheSharedOnesTwice) {
  std::multiset<std::string_view> paths;
  for (const auto& row : MenuRows()) {
    // Only navigating commands count. Commands such as the help boxes or the remittance window add
    // no page.
    if (row.command == Command::Navigate) paths.insert(row.path);
  }
  for (const auto& row : ButtonRows()) {
    if (row.command == Command::Navigate) paths.insert(row.path);
  }
  paths.insert(kFirstPagePath);  // the start-up timer's page
  const std::set<std::string_view> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), 75u);
  for (std::string_view path : distinct) {
    EXPECT_TRUE(path.starts_with("/User_User/")) << path;
    EXPECT_EQ(path.find("UserEdit4"), std::string_view::npos);
    EXPECT_EQ(path.find('%'), std::string_view::npos) << "escaped: " << path;
  }
  // Each page shared by two commands; the first page by a button and the timer.
  const char* shared[] = {
      "/User_User/Admin_wangzhanneirongguanli.asp",
      "/User_User/Admin_XuanZeWangZhanMuBan.asp",
      "/User_User/Admin_wangzhanjibenshezhi.asp",
      "/User_User/Admin_erjiyumingguanli.asp?MemberSortDropDown=UserRegisterTime&SortOrderDropDown=desc",
      "/User_User/Admin_zaixianliuyanguanli.asp",
      "/User_User/Admin_youqinglianjieguanli.asp",
      "/User_User/Admin_WenJianGuanLi.asp",
      "/User_User/Admin_wangzhanneirong.asp",
      "/User_User/Admin_ShengJiZhongXin.asp",
      "/User_User/Admin_XinShouJianZhanDaoHang.asp",
      "/User_User/Admin_Index_Main.asp"};
  // A multiset keeps duplicates, so each listed page must appear exactly twice across menu,
  // buttons and timer.
  for (const char* path : shared) EXPECT_EQ(paths.count(path), 2u) << path;
  EXPECT_EQ(MenuGroups().size(), 12u);
}

TEST_F(ConsoleRun, TheStartUpTickReplacesAnEarlyCommandShowsTheBrowserAndHappensOnce) {
  host.Then([&] {
    app.LoadWindow(ConsoleWindow());
    SimWindow& c = *host.FindWindow("ConsoleWindow");
    // Before the tick, the browser has loaded the top page and stays hidden.
    EXPECT_EQ(c["browser"].url, app::BackOfficeBaseAddress() + "/User_User/Admin_Index_Top.asp?FengGe=5");
    EXPECT_FALSE(c["browser"].visible);
    host.AdvanceBy(1000);
    host.Click(c, "quick2");  // during the start-up phase: the hidden browser goes there
    EXPECT_EQ(c["browser"].url, app::BackOfficeBaseAddress() + "/User_User/Admin_XuanZeWangZhanMuBan.asp");
    EXPECT_FALSE(c["browser"].visible);
    // 1000 + 2000 ms reaches the tick. It replaces the early command with the main page, shows the
    // browser and stops its own timer, setting its period to 0.
    host.AdvanceBy(2000);
    EXPECT_EQ(c["browser"].url, app::BackOfficeBaseAddress() + "/User_User/Admin_Index_Main.asp");
    EXPECT_TRUE(c["browser"].visible);
    EXPECT_EQ(c["startupTimer"].timer_period, 0);
    host.Click(c, "quick3");
    host.AdvanceBy(60000);  // no second tick
    EXPECT_EQ(c["browser"].url, app::BackOfficeBaseAddress() + "/User_User/Admin_wangzhanjibenshezhi.asp");
    // Four loads: the top page, quick2's page, the tick's main page and quick3's page.
    EXPECT_EQ(c["browser"].navigations.size(), 4u);
    host.CloseBox(c);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(ConsoleRun, HeadersAndTheSubmenuItemDoNothingAndEscapeDoesNotClose) {
  host.Then([&] {
    app.LoadWindow(ConsoleWindow());
    SimWindow& c = *host.FindWindow("ConsoleWindow");
    const auto before = c["browser"].navigations;
    host.ChooseMenu(c, {4});     // the group header "内容管理"
    host.ChooseMenu(c, {4, 6});  // "回收站"
    EXPECT_EQ(ConsoleWindow().menu[4].children[6].caption, "回收站");
    EXPECT_EQ(c["browser"].navigations, before);
    // The first window's design closes on Escape, but the console must not.
    host.PressEscape(c);
    ASSERT_NE(host.FindWindow("ConsoleWindow"), nullptr);
    host.CloseBox(c);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(ConsoleRun, ClosingTheConsoleEndsTheProgramThoughTheLoginWindowWasHidden) {
  host.Then([&] {
    // With the first window hidden, closing the console must still end Run and leave no live
    // windows.
    app::Shell().FirstWindow()->Hide();
    app.LoadWindow(ConsoleWindow());
  });
  host.Then([&] { host.CloseBox(*host.FindWindow("ConsoleWindow")); });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host.LiveWindows().empty());
}

TEST_F(ConsoleRun, TheTrayIconTogglesTheConsole) {
  host.Then([&] {
    app.LoadWindow(ConsoleWindow());
    SimWindow& c = *host.FindWindow("ConsoleWindow");
    ASSERT_EQ(host.TrayIcons().size(), 1u);
    const sim::TrayIcon& icon = host.TrayIcons()[0];
    // The icon belongs to the console window, not to the hidden first window.
    EXPECT_EQ(icon.window, c.handle);
    EXPECT_EQ(icon.id, 100u);
    EXPECT_EQ(icon.callback_message, 32868u);
    EXPECT_EQ(icon.ico, kIcon);
    EXPECT_EQ(icon.tip, "霁蓝舟建站用户端");

    struct Step {
      int code;
      bool visible_after;
    };
    // A release (1) toggles visibility, while the double-click message (2) changes nothing. A
    // double click therefore hides and shows again, ending where it began.
    const Step steps[] = {{1, false},
                          {1, true},
                          {3, true},  // a right click offers the menu and leaves the console as it is
                          {2, true},
                          // a double click: release, double-click message, release
                          {1, false},
                          {2, false},
                          {1, true}};
    for (const Step& step : steps) {
      host.TrayMessage(100, step.code);
      EXPECT_EQ(c.visible, step.visible_after) << "code " << step.code;
      // Only a right click opens the tray menu. Dismissing it after each step keeps the next
      // step's check clean.
      EXPECT_EQ(host.TrayMenuWindow(), step.code == 3 ? c.handle : 0) << "code " << step.code;
      host.DismissTrayMenu();
    }
    host.Minimise(c);
    host.TrayMessage(100, 1);
    EXPECT_FALSE(c.visible);
    host.TrayMessage(100, 1);
    EXPECT_TRUE(c.visible);
    EXPECT_TRUE(c.minimised);  // it comes back as it was

    // The hide button hides the console the same way the icon does and leaves the icon in place.
    host.Click(c, "hideButton");
    EXPECT_FALSE(c.visible);
    EXPECT_EQ(host.TrayIcons().size(), 1u);  // the icon stays: the way back
    host.TrayMessage(100, 1);
    host.CloseBox(c);
    // Closing the console removes the tray icon.
    EXPECT_TRUE(host.TrayIcons().empty());
  });
  EXPECT_EQ(Run(), 0);
}

// The icon's menu: "显示主界面" brings the console back as it was left
// (hidden, or minimised), "退出" ends the program through its exit routine.
TEST_F(ConsoleRun, TheTrayMenuShowsTheConsoleOrQuits) {
  const auto& menu = ConsoleWindow().tray_menu;
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].caption, "显示主界面");
  EXPECT_EQ(menu[1].caption, "退出");
  EXPECT_EQ(menu[2].caption, "导出和导入站点内容");
  host.Then([&] {
    app::Shell().FirstWindow()->Hide();
    app.LoadWindow(ConsoleWindow());
    SimWindow& c = *host.FindWindow("ConsoleWindow");
    // The menu must bring the console back both from hidden and, below, from minimised. From
    // minimised it is restored rather than left minimised.
    host.Click(c, "hideButton");
    host.TrayMessage(100, 3);
    ASSERT_TRUE(host.ChooseTrayMenuItem(0));
    EXPECT_TRUE(c.visible);
    host.Minimise(c);
    host.TrayMessage(100, 3);
    ASSERT_TRUE(host.ChooseTrayMenuItem(0));
    EXPECT_TRUE(c.visible);
    EXPECT_FALSE(c.minimised);
    // The page is still held until the exit item runs the exit routine.
    EXPECT_TRUE(app.HasPage());
    host.TrayMessage(100, 3);
    ASSERT_TRUE(host.ChooseTrayMenuItem(1));
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host.LiveWindows().empty());
  EXPECT_FALSE(app.HasPage()) << "the exit routine did not run";
}

TEST_F(ConsoleRun, AFirstWindowWithoutAnIconGivesNoTrayIcon) {
  // The design is changed before Run, so the first window opens without an icon.
  first.icon.clear();
  host.Then([&] {
    app.LoadWindow(ConsoleWindow());
    EXPECT_TRUE(host.TrayIcons().empty());
    host.CloseBox(*host.FindWindow("ConsoleWindow"));
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(ConsoleRun, HelpCommandsShowTheirBoxesAndOpenTheMakersPages) {
  host.Then([&] {
    app.LoadWindow(ConsoleWindow());
    SimWindow& c = *host.FindWindow("ConsoleWindow");
    // Help is the last of the twelve groups.
    const auto& help = ConsoleWindow().menu[11];
    auto choose = [&](const std::string& caption) {
      for (size_t i = 0; i < help.children.size(); ++i) {
        // Every child with the matching caption is chosen.
        if (help.children[i].caption == caption) host.ChooseMenu(c, {11, int(i)});
      }
    };
    choose("关于软件");
    choose("交流QQ群");
    choose("官方首页");
    choose("官方论坛");
    // Only the about and chat-group commands show boxes. The site and forum commands open their
    // pages through the shell instead.
    ASSERT_EQ(host.MessageBoxes().size(), 2u);
    EXPECT_EQ(host.MessageBoxes()[0].title, "信息：");
    // The about box names the maker's site, this build's version and the terms.
    const std::string about = host.MessageBoxes()[0].text;
    EXPECT_NE(about.find(app::kMakerDomain), std::string::npos);
    EXPECT_NE(about.find(app::kMakerSite), std::string::npos);
    EXPECT_NE(about.find(std::string("版本：") + app::BuildVersion()), std::string::npos) << about;
    EXPECT_NE(std::string(app::BuildVersion()).find('.'), std::string::npos);
    EXPECT_NE(about.find("版权所有"), std::string::npos);
    EXPECT_EQ(host.MessageBoxes()[1].title, "信息：");
    EXPECT_EQ(host.MessageBoxes()[1].text, ChatGroupText());
    const auto opens =
        std::vector<std::pair<std::string, std::string>>{{"open", app::kMakerSite}, {"open", app::kMakerForum}};
    // The shell opens come in the order the commands were chosen.
    EXPECT_EQ(host.ShellOpens(), opens);
    host.CloseBox(c);
  });
  EXPECT_EQ(Run(), 0);
}

TEST(ChatGroups, FourLinesJoinedByCrLfWithNoBreakAfterTheLast) {
  const std::string text = ChatGroupText();
  // With GBK literals, "QQ群1：" is 7 bytes, so each line is 7 + 8 digits = 15. Four lines plus
  // three CR LF pairs give 66.
  ASSERT_EQ(text.size(), 4 * (sizeof("QQ群1：") - 1 + 8) + 3 * 2);
  size_t at = 0;
  for (int i = 1; i <= 4; ++i) {
    const std::string prefix = "QQ群" + std::to_string(i) + "：";
    ASSERT_EQ(text.compare(at, prefix.size(), prefix), 0) << i;
    at += prefix.size();
    // The cast keeps isdigit defined for bytes with the high bit set.
    for (int d = 0; d < 8; ++d) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[at + d])));
    at += 8;
    if (i < 4) {
      EXPECT_EQ(text.substr(at, 2), "\r\n");
      at += 2;
    }
  }
  // Nothing may follow the last line's digits.
  EXPECT_EQ(at, text.size());
}

class Remittance : public ConsoleRun {
 protected:
  // Opens the remittance window from the console's menu; `inside` runs while it is up.
  void OpenFromMenu(SimWindow& c, std::function<void(SimWindow&)> inside) {
    // The step is queued before the menu is chosen because the window opens modally: the choice
    // returns only after it closes, as the checks after OpenFromMenu show.
    host.Then([this, inside] {
      SimWindow& r = *host.FindWindow("RemittanceWindow");
      inside(r);
    });
    const auto& vip = ConsoleWindow().menu[6];
    // Guards the {6, 1} path used below against a menu whose order has changed.
    ASSERT_EQ(vip.children[1].caption, "转账汇款资料");
    host.ChooseMenu(c, {6, 1});
  }
};

TEST_F(Remittance, IsModalOverTheConsoleAndEscapeClosesOnlyIt) {
  host.Then([&] {
    app.LoadWindow(ConsoleWindow());
    SimWindow& c = *host.FindWindow("ConsoleWindow");
    OpenFromMenu(c, [&](SimWindow& r) {
      EXPECT_EQ(r.design->title, "汇款资料。客服QQ：100000001");
      // Centred on a 1024×768 screen: (1024 − 261) / 2 = 381 and (768 − 193) / 2 = 287, using
      // integer division.
      EXPECT_EQ(r.place, (platform::Rect{(1024 - 261) / 2, (768 - 193) / 2, 261, 193}));
      EXPECT_FALSE(c.enabled);
      EXPECT_FALSE(host.Click(c, "quick1"));  // the console takes no input
      EXPECT_FALSE(host.CloseBox(c));
      EXPECT_FALSE(host.Type(r, "建设银行.account", "9"));  // read-only
      host.PressEscape(r);
    });
    // Escape closed only the remittance window, and the console takes input again.
    EXPECT_EQ(host.FindWindow("RemittanceWindow"), nullptr);
    EXPECT_TRUE(c.enabled);
    host.CloseBox(c);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(Remittance, ShowsOnlyTheSelectedPageAndOpensOnTheFirstEveryTime) {
  host.Then([&] {
    app.LoadWindow(ConsoleWindow());
    SimWindow& c = *host.FindWindow("ConsoleWindow");
    const std::string service_line = "客服QQ：100000001  100000002";
    auto shown_service_lines = [&](SimWindow& r) {
      int shown = 0;
      for (const auto& control : r.controls) {
        if (control.design->caption == service_line && host.IsShown(r, control.design->name)) ++shown;
      }
      return shown;
    };
    OpenFromMenu(c, [&](SimWindow& r) {
      EXPECT_EQ(r["pages"].selected_page, 0);
      EXPECT_TRUE(host.IsShown(r, "建设银行.account"));
      EXPECT_FALSE(host.IsShown(r, "农业银行.account"));
      EXPECT_EQ(shown_service_lines(r), 0);
      // The first two pages show no service line; the third and fourth show one each.
      const int expected[] = {0, 0, 1, 1};
      for (int page = 0; page < 4; ++page) {
        host.SelectPage(r, "pages", page);
        EXPECT_EQ(shown_service_lines(r), expected[page]) << page;
      }
      host.CloseBox(r);
    });
    // The earlier run left the last page selected, yet a fresh opening starts on page 0 again.
    OpenFromMenu(c, [&](SimWindow& r) {
      EXPECT_EQ(r["pages"].selected_page, 0);
      host.CloseBox(r);
    });
    host.CloseBox(c);
  });
  EXPECT_EQ(Run(), 0);
}

}  // namespace
}  // namespace jlz::console
