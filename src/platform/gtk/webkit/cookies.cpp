#include "platform/gtk/webkit/cookies.h"

#include <memory>

#include "platform/gtk/webkit/engine_text.h"

namespace jlz::webkit {
namespace {

// The store answers in a few milliseconds; this bounds a store that hangs.
constexpr int kStoreLimitMs = 5000;

// Filled in by the store's callbacks. The callbacks own a share of it, so a
// wait that gave up leaves them nothing freed to write to.
struct Pending {
  int outstanding = 0;
  std::string header;
};
using PendingRef = std::shared_ptr<Pending>;

void OnCookies(GObject* manager, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingRef> pending(static_cast<PendingRef*>(data));
  GList* cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
  std::string header;
  for (GList* item = cookies; item != nullptr; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    if (!header.empty()) header += "; ";
    const char* name = soup_cookie_get_name(cookie);
    if (name != nullptr && *name != '\0') header.append(name).append("=");
    header += soup_cookie_get_value(cookie);
  }
  g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  (*pending)->header = std::move(header);
  --(*pending)->outstanding;
}

void OnCookieAdded(GObject* manager, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingRef> pending(static_cast<PendingRef*>(data));
  webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
  --(*pending)->outstanding;
}

}  // namespace

std::string CookieJar::Header(const std::string& address) {
  auto pending = std::make_shared<Pending>();
  pending->outstanding = 1;
  webkit_cookie_manager_get_cookies(manager_, EngineText(address).c_str(), nullptr, OnCookies, new PendingRef(pending));
  bridge_.RunUntil([&] { return pending->outstanding == 0; }, kStoreLimitMs);
  return pending->outstanding == 0 ? pending->header : std::string();
}

void CookieJar::Take(const std::string& address, const std::vector<std::string>& set_cookie) {
  GUri* origin = g_uri_parse(EngineText(address).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (origin == nullptr) return;
  auto pending = std::make_shared<Pending>();
  for (const std::string& line : set_cookie) {
    // The parser applies the browser's rules: a cookie for another domain is refused.
    SoupCookie* cookie = soup_cookie_parse(line.c_str(), origin);
    if (cookie == nullptr) continue;
    ++pending->outstanding;
    webkit_cookie_manager_add_cookie(manager_, cookie, nullptr, OnCookieAdded, new PendingRef(pending));
    soup_cookie_free(cookie);
  }
  g_uri_unref(origin);
  bridge_.RunUntil([&] { return pending->outstanding == 0; }, kStoreLimitMs);
}

}  // namespace jlz::webkit
