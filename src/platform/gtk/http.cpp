#include "platform/gtk/http.h"

#include <curl/curl.h>

#include <cstring>

#include "platform/gtk/gtk_host.h"

namespace jlz::gtk {
namespace {

struct Transfer {
  platform::Bytes body;
  size_t max_body_bytes;
  std::vector<std::string> set_cookie;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->body.size() + bytes > transfer->max_body_bytes) return 0;  // ends the transfer
  transfer->body.insert(transfer->body.end(), data, data + bytes);
  return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  const size_t bytes = size * count;
  std::string line(data, bytes);
  static constexpr char kSetCookie[] = "set-cookie:";
  if (line.size() > sizeof kSetCookie && strncasecmp(line.c_str(), kSetCookie, sizeof kSetCookie - 1) == 0) {
    std::string value = line.substr(sizeof kSetCookie - 1);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of("\r\n") + 1);
    static_cast<Transfer*>(user)->set_cookie.push_back(value);
  }
  return bytes;
}

curl_slist* RequestHeaders(const std::string& address, const CookieHooks& cookies) {
  curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  const std::string cookie = cookies.header ? cookies.header(address) : std::string();
  if (!cookie.empty() && cookie.find_first_of("\r\n") == std::string::npos) {
    headers = curl_slist_append(headers, ("Cookie: " + cookie).c_str());
  }
  return headers;
}

void SetOptions(CURL* curl, const std::string& address, const HttpLimits& limits) {
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.total_seconds);
}

}  // namespace

platform::Bytes HttpGetBytes(const std::string& address, const CookieHooks& cookies, const HttpLimits& limits) {
  const std::string url = address.substr(0, address.find('#'));
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return {};
  Transfer transfer{{}, limits.max_body_bytes, {}};
  curl_slist* headers = RequestHeaders(url, cookies);
  SetOptions(curl, url, limits);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  // The result code does not matter: whatever arrived is the answer.
  curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (cookies.take && !transfer.set_cookie.empty()) cookies.take(url, transfer.set_cookie);
  return std::move(transfer.body);
}

platform::Bytes GtkHost::HttpGet(const std::string& address) {
  CookieHooks cookies{
      [this](const std::string& a) { return browsers_->CookieHeader(a); },
      [this](const std::string& a, const std::vector<std::string>& c) { browsers_->TakeCookies(a, c); }};
  return HttpGetBytes(address, cookies);
}

}  // namespace jlz::gtk
