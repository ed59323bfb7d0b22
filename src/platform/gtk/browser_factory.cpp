/*
 * Supplies the placeholder BrowserFactory: each browser control gets an empty frame with a sunken
 * shadow, navigation and destruction do nothing, and the base class's defaults answer every other
 * query.
 */
#include "platform/gtk/browser_factory.h"

namespace jlz::gtk {
namespace {

class PlaceholderBrowsers final : public BrowserFactory {
 public:
  GtkWidget* CreateBrowser(GtkHost&, platform::WindowHandle, const std::string&) override {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    return frame;
  }
  void Navigate(platform::WindowHandle, const std::string&) override {}
  void DestroyBrowser(platform::WindowHandle) override {}
};

}  // namespace

std::unique_ptr<BrowserFactory> MakePlaceholderBrowsers() {
  return std::make_unique<PlaceholderBrowsers>();
}

}  // namespace jlz::gtk
