#include "platform/gtk/http.h"

#include <curl/curl.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "browser/text_rules.h"
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/logging.h"

namespace jlz::gtk {
namespace {

using Clock = std::chrono::steady_clock;

// Redirects the read follows before it takes the last answer as it is.
constexpr int kMaxRedirects = 5;

struct Transfer {
  platform::Bytes body;
  size_t max_body_bytes;
  std::vector<std::string> set_cookie;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  const size_t kept = std::min(bytes, transfer->max_body_bytes - transfer->body.size());
  transfer->body.insert(transfer->body.end(), data, data + kept);
  return kept;  // fewer bytes than given end the transfer
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  const size_t bytes = size * count;
  std::string line(data, bytes);
  static constexpr std::string_view kSetCookie = "set-cookie:";
  if (line.size() > kSetCookie.size() && text::StartsIgnoreCase(line, kSetCookie)) {
    std::string value = line.substr(kSetCookie.size());
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of("\r\n") + 1);
    static_cast<Transfer*>(user)->set_cookie.push_back(value);
  }
  return bytes;
}

curl_slist* RequestHeaders(const platform::HttpRequest& request, const std::string& cookie) {
  curl_slist* headers = nullptr;
  for (const platform::HttpHeader& header : request.headers) {
    headers = curl_slist_append(headers, (std::string(header.name) + ": " + header.value).c_str());
  }
  if (!cookie.empty() && cookie.find_first_of("\r\n") == std::string::npos) {
    headers = curl_slist_append(headers, ("Cookie: " + cookie).c_str());
  }
  return headers;
}

void SetOptions(CURL* curl, const std::string& address, const platform::HttpRequest& request, long remaining_ms) {
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed by the read itself, one step at a time.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, std::string(request.user_agent).c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout_ms));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remaining_ms);
}

// One request and its answer, without following a redirect.
struct Step {
  Transfer transfer;
  std::string redirect;  // the absolute address a 3xx answer sends the read to; empty otherwise
};

// A read that got no answer leaves a trace: the address without its query
// (which could carry what a user typed) and curl's word for what happened.
void LogNoAnswer(const std::string& address, CURLcode result) {
  if (result == CURLE_OK) return;
  const std::string place = address.substr(0, address.find('?'));
  LogFailure("no-answer", "the read of %s ended without a whole answer: %s", place.c_str(), curl_easy_strerror(result));
}

Step RunStep(const std::string& address, const std::string& cookie, const platform::HttpRequest& request,
             long remaining_ms, const HttpWait& wait) {
  Step step{{{}, request.max_body_bytes, {}}, {}};
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return step;
  curl_slist* headers = RequestHeaders(request, cookie);
  SetOptions(curl, address, request, remaining_ms);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &step.transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &step.transfer);
  // Whatever arrived is the answer; the result code only goes to the log.
  CURLcode result = CURLE_OK;
  if (wait) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      result = curl_easy_perform(curl);
      finished = true;
      g_main_context_wakeup(nullptr);
    });
    wait([&] { return finished.load(); });
    worker.join();  // curl's own time limit ends the transfer, so this returns
  } else {
    result = curl_easy_perform(curl);
  }
  LogNoAnswer(address, result);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  const char* location = nullptr;
  if (status >= 300 && status < 400 && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
      location != nullptr) {
    step.redirect = location;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return step;
}

}  // namespace

platform::Bytes HttpGetBytes(const platform::HttpRequest& request, const CookieHooks& cookies, const HttpWait& wait) {
  std::string url = request.address;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(request.total_timeout_ms);
  for (int redirects = 0;; ++redirects) {
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0) return {};
    Step step = RunStep(url, cookies.header ? cookies.header(url) : std::string(), request, remaining, wait);
    // Each cookie belongs to the address whose answer set it.
    if (cookies.take && !step.transfer.set_cookie.empty()) cookies.take(url, step.transfer.set_cookie);
    // A redirect's address meets the seam's rules as the first one did.
    const auto next = step.redirect.empty() ? std::nullopt : platform::HttpRequest::For(step.redirect);
    if (!next || redirects >= kMaxRedirects) return std::move(step.transfer.body);
    url = next->address;
  }
}

void GtkHost::WaitWithProgramEventsHeld(const std::function<bool()>& done) {
  HoldProgramEvents();
  while (!done()) g_main_context_iteration(nullptr, TRUE);
  // What the user did meanwhile runs after the program's current handler,
  // not in the middle of it.
  pending_releases_.push_back(g_idle_add(
      [](gpointer data) {
        auto* host = static_cast<GtkHost*>(data);
        host->pending_releases_.erase(host->pending_releases_.begin());
        host->ReleaseProgramEvents();
        return G_SOURCE_REMOVE;
      },
      this));
}

platform::Bytes GtkHost::DoHttpGet(const platform::HttpRequest& request) {
  CookieHooks cookies{
      [this](const std::string& a) { return browsers_->CookieHeader(a); },
      [this](const std::string& a, const std::vector<std::string>& c) { browsers_->TakeCookies(a, c); }};
  // The window keeps painting and taking input while the picture comes.
  return HttpGetBytes(request, cookies, [this](const std::function<bool()>& done) { WaitWithProgramEventsHeld(done); });
}

}  // namespace jlz::gtk
