// On a Chinese desktop (zh_CN.UTF-8) the menus that the toolkit and the
// engine make themselves speak Chinese: the edit box's right-click menu and
// the page's. Nothing in the host's start-up may force the C locale on them.
// Needs the zh_CN.UTF-8 locale (scripts/setup.sh generates it).

#include <webkit2/webkit2.h>

#include <clocale>

#include "platform/gtk/webkit/webkit_browsers.h"
#include "support/x_display.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

using jlz::testing::XdoTool;
using jlz::testing::XWindowId;

// The desktop's locale, before the toolkit starts in this process.
const bool kChineseDesktop = [] {
  g_unsetenv("LANGUAGE");
  g_setenv("LC_ALL", "zh_CN.UTF-8", TRUE);
  g_setenv("LANG", "zh_CN.UTF-8", TRUE);
  return true;
}();

// Whether a menu label holds a CJK ideograph.
bool Chinese(const std::string& label) {
  for (const char* p = label.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c >= 0x4E00 && c <= 0x9FFF) return true;
  }
  return false;
}

// The labels of the page's menu, which is then not shown. The engine gives
// them only through its older, deprecated item actions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
gboolean PageMenuLabels(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data) {
  for (GList* i = webkit_context_menu_get_items(menu); i != nullptr; i = i->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(i->data);
    GtkAction* action =
        webkit_context_menu_item_is_separator(item) ? nullptr : webkit_context_menu_item_get_action(item);
    if (action != nullptr && gtk_action_get_label(action) != nullptr) {
      static_cast<std::vector<std::string>*>(data)->push_back(gtk_action_get_label(action));
    }
  }
  return TRUE;
}
#pragma GCC diagnostic pop

class ChineseDesktop : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    ASSERT_TRUE(messages != nullptr && g_str_has_prefix(messages, "zh_CN"))
        << "the toolkit started in the locale " << (messages != nullptr ? messages : "(none)")
        << ": is zh_CN.UTF-8 generated (scripts/setup.sh)?";
    design_.controls = {
        {.name = "box", .kind = platform::ControlKind::Edit, .place = {8, 8, 200, 24}, .tab_stop = true},
        {.name = "browser", .kind = platform::ControlKind::Browser, .place = {8, 40, 400, 300}},
    };
    window_ = host->CreateNativeWindow(design_, events_);
    host->ShowNativeWindow(window_, platform::ShowCommand::Show);
    Settle();
    xid_ = XWindowId(host->Find(window_)->window);
    ASSERT_TRUE(XdoTool("windowfocus --sync " + xid_));
  }
  void TearDown() override {
    if (window_ != 0) host->DestroyNativeWindow(window_);
    BrowserTest::TearDown();
  }

  platform::WindowDesign design_{.name = "Locale", .title = "locale", .width = 440, .height = 380};
  platform::WindowHandle window_ = 0;
  std::string xid_;
};

TEST_F(ChineseDesktop, TheEditBoxMenuIsChinese) {
  std::vector<std::string> labels;
  g_signal_connect(host->FindControl(window_, 0)->widget, "populate-popup",
                   G_CALLBACK(+[](GtkEntry*, GtkWidget* menu, gpointer data) {
                     GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
                     for (GList* i = items; i != nullptr; i = i->next) {
                       const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(i->data));
                       if (label != nullptr && *label != '\0')
                         static_cast<std::vector<std::string>*>(data)->push_back(label);
                     }
                     g_list_free(items);
                   }),
                   &labels);
  ASSERT_TRUE(XdoTool("mousemove --window " + xid_ + " 40 20 click 3"));
  ASSERT_TRUE(PumpUntil([&] { return !labels.empty(); }, 5000)) << "no menu came up";
  XdoTool("key Escape");
  for (const std::string& label : labels) EXPECT_TRUE(Chinese(label)) << label;
}

TEST_F(ChineseDesktop, ThePagesMenuIsChinese) {
  const WindowHandle browser = host->ControlHandle(window_, 1);
  WebKitWebView* view = WebViewOf(*host, browser);
  webkit_web_view_load_html(view, "<html><body><p>页面</p></body></html>", "http://127.0.0.1/");
  ASSERT_TRUE(PumpUntil([&] { return !webkit_web_view_is_loading(view); }));
  std::vector<std::string> labels;
  g_signal_connect(view, "context-menu", G_CALLBACK(PageMenuLabels), &labels);
  ASSERT_TRUE(XdoTool("mousemove --window " + xid_ + " 200 200 click 3"));
  ASSERT_TRUE(PumpUntil([&] { return !labels.empty(); }, 5000)) << "no menu came up";
  for (const std::string& label : labels) EXPECT_TRUE(Chinese(label)) << label;
}

}  // namespace
}  // namespace jlz::webkit::testing
