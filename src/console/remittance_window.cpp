/*
 * Builds, once, the design of a small centred dialog that has no minimise or maximise box and
 * closes on Escape. It holds a page control named pages with four tab pages, each with label and
 * read-only field pairs for one payment channel's account details. Three helpers make the
 * controls, and the control names they compose keep equal field names on different pages apart.
 */
#include "console/remittance_window.h"

#include <string>

namespace jlz::console {
namespace {

using platform::ControlDesign;
using platform::ControlKind;

// Every value below is illustrative, never anyone's real account: the
// service's own accounts are set here.
const char kServiceQq[] = "100000001";
const std::string kServiceLine = "客服QQ：100000001  100000002";
const char kPayee[] = "示例";

// A label's name is its page and its own text joined by a dot. Two labels with the same text on
// one page would therefore share a name, while the shared service line on two pages gets two
// different names.
ControlDesign Label(const char* page, const std::string& text, platform::Rect place) {
  return {.name = std::string(page) + "." + text,
          .kind = ControlKind::Label,
          .caption = text,
          .place = place,
          .parent = page};
}

// A read-only field: the text can be selected and copied, not changed.
ControlDesign Field(const char* page, const char* name, const std::string& text, platform::Rect place) {
  // Named page.name, so each page's branch, account and payee fields have distinct names, such as
  // 建设银行.account and 支付宝.account.
  return {.name = std::string(page) + "." + name,
          .kind = ControlKind::Edit,
          .caption = text,
          .place = place,
          .parent = page,
          .edit = {.read_only = true, .centred = true}};
}

// A page's name is its caption, which is the parent string the Label and Field calls pass. Each
// page fills the whole area of the pages control.
ControlDesign Page(const char* caption) {
  return {
      .name = caption, .kind = ControlKind::TabPage, .caption = caption, .place = {0, 0, 256, 168}, .parent = "pages"};
}

platform::WindowDesign BuildDesign() {
  platform::WindowDesign d{
      .name = "RemittanceWindow",
      .title = std::string("汇款资料。客服QQ：") + kServiceQq,
      .placement = platform::Placement::Centred,
      .width = 261,
      .height = 193,
      .minimise_box = false,
      .maximise_box = false,
      .escape_closes = true,
  };
  // clang-format off
  d.controls = {
      {.name = "pages", .kind = ControlKind::PageControl, .place = {0, 0, 256, 168}},
      Page("建设银行"),
      Label("建设银行", "地址：",   {8, 44, 40, 24}),
      Field("建设银行", "branch",  "示例市示例区示例路示例支行营业部", {48, 44, 200, 24}),
      Label("建设银行", "帐号：",   {8, 84, 40, 24}),
      Field("建设银行", "account", "6200000000000000001", {48, 84, 200, 24}),
      Label("建设银行", "收款人：", {8, 124, 48, 24}),
      Field("建设银行", "payee",   kPayee, {64, 124, 152, 24}),
      Page("农业银行"),
      Label("农业银行", "地址：",   {8, 44, 40, 24}),
      Field("农业银行", "branch",  "示例省示例市示例大道示例路分理处", {48, 44, 200, 24}),
      Label("农业银行", "帐号：",   {8, 84, 40, 24}),
      Field("农业银行", "account", "6200000000000000002", {48, 84, 200, 24}),
      Label("农业银行", "收款人：", {8, 124, 48, 24}),
      Field("农业银行", "payee",   kPayee, {64, 124, 152, 24}),
      Page("支付宝"),
      Label("支付宝", "帐号：",     {32, 53, 40, 24}),
      Field("支付宝", "account",   "pay@example.com", {88, 53, 144, 24}),
      Label("支付宝", "收款人：",   {32, 93, 48, 24}),
      Field("支付宝", "payee",     kPayee, {88, 93, 144, 24}),
      Label("支付宝", kServiceLine, {40, 128, 176, 24}),
      Page("财付通"),
      Label("财付通", "帐号：",     {16, 48, 40, 24}),
      Field("财付通", "account",   kServiceQq, {72, 48, 144, 24}),
      Label("财付通", "收款人：",   {16, 88, 48, 24}),
      Field("财付通", "payee",     kPayee, {72, 88, 144, 24}),
      Label("财付通", kServiceLine, {40, 128, 176, 24}),
  };
  // clang-format on
  return d;
}

}  // namespace

// Built on the first call and kept in a function-local static; later calls return the same design.
const platform::WindowDesign& RemittanceWindow() {
  static const platform::WindowDesign design = BuildDesign();
  return design;
}

}  // namespace jlz::console
