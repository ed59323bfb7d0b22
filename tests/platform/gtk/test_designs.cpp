/*
 * Builds the window designs that the GTK host's tests open, each returned by value as a fresh
 * platform::WindowDesign. EveryKindDesign lists its controls in exactly the order of the EveryKind
 * enum in test_designs.h, so tests can reach a control by index, for example kPanel is 13. Child
 * controls name their container through `.parent`, using that container's `.name` string.
 * EditDesign and TimerDesign are small windows for testing one behaviour each.
 */
#include "test_designs.h"

namespace jlz::gtk::testing {

using platform::ControlKind;

platform::WindowDesign EveryKindDesign() {
  platform::WindowDesign d;
  d.name = "EveryKind";
  d.title = "每种控件 V1.0";
  d.width = 400;
  d.height = 300;
  // Escape closing is switched on here and in TimerDesign, but left off in EditDesign.
  d.escape_closes = true;
  // Two menu levels, with "回收站" holding its own children, so a nested submenu gets built as well
  // as plain items.
  d.menu = {
      {.caption = "文件",
       .children = {{.caption = "打开"},
                    {.caption = "回收站", .children = {{.caption = "查看回收站"}, {.caption = "清空回收站"}}}}},
      {.caption = "帮助", .children = {{.caption = "关于软件"}}},
  };
  // Sixteen entries, one per EveryKind value before kControlCount. Adding, removing or reordering
  // an entry here shifts every index the tests use unless the enum changes with it.
  d.controls = {
      {.name = "label", .kind = ControlKind::Label, .caption = "帐号：", .place = {4, 9, 39, 24}},
      {.name = "trans", .kind = ControlKind::TransLabel, .caption = "透明标签", .place = {4, 40, 60, 24}},
      {.name = "edit", .kind = ControlKind::Edit, .caption = "中文abc", .place = {44, 9, 120, 24}, .tab_stop = true},
      {.name = "login",
       .kind = ControlKind::Button,
       .caption = "登陆",
       .place = {5, 113, 83, 32},
       .default_button = true},
      {.name = "group", .kind = ControlKind::GroupBox, .caption = "以下均为必填项：", .place = {180, 8, 200, 100}},
      {.name = "group label",
       .kind = ControlKind::Label,
       .caption = "注册帐号：",
       .place = {8, 26, 60, 24},
       .parent = "group"},
      {.name = "group edit", .kind = ControlKind::Edit, .place = {70, 27, 88, 24}, .parent = "group", .tab_stop = true},
      {.name = "pages", .kind = ControlKind::PageControl, .place = {4, 150, 200, 100}},
      {.name = "first", .kind = ControlKind::TabPage, .caption = "建设银行", .parent = "pages"},
      {.name = "first label",
       .kind = ControlKind::Label,
       .caption = "地址：",
       .place = {8, 44, 40, 24},
       .parent = "first"},
      {.name = "second", .kind = ControlKind::TabPage, .caption = "支付宝", .parent = "pages"},
      {.name = "second field",
       .kind = ControlKind::Edit,
       .caption = "pay@example.com",
       .place = {40, 53, 150, 24},
       .parent = "second",
       .edit = {.read_only = true, .centred = true}},
      {.name = "link",
       .kind = ControlKind::HyperLink,
       .caption = "网页注册",
       .place = {220, 120, 64, 16},
       .address = "http://127.0.0.1:9/register"},
      {.name = "panel", .kind = ControlKind::DrawPanel, .place = {300, 120, 63, 13}},
      {.name = "browser", .kind = ControlKind::Browser, .caption = "http://127.0.0.1:9/", .place = {420, 32, 376, 424}},
      {.name = "timer", .kind = ControlKind::Timer},
  };
  return d;
}

// The edit box and the button both have tab stops, so Tab can move focus from index 0 to index 1.
platform::WindowDesign EditDesign(const platform::EditOptions& options) {
  platform::WindowDesign d;
  d.name = "Edit";
  d.width = 200;
  d.height = 100;
  d.controls = {
      {.name = "box", .kind = ControlKind::Edit, .place = {8, 8, 120, 24}, .tab_stop = true, .edit = options},
      {.name = "other", .kind = ControlKind::Button, .caption = "OK", .place = {8, 40, 60, 24}, .tab_stop = true},
  };
  return d;
}

// The name doubles as the window's title. The timer is the only control, so it sits at index 0.
platform::WindowDesign TimerDesign(const char* name, int period) {
  platform::WindowDesign d;
  d.name = name;
  d.title = name;
  d.width = 160;
  d.height = 80;
  d.escape_closes = true;
  d.controls = {{.name = "timer", .kind = ControlKind::Timer, .period = period}};
  return d;
}

}  // namespace jlz::gtk::testing
