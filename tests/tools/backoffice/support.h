#pragma once
// Helpers for the back-office tests: a server on a free loopback port, a
// small browser with a cookie, raw socket exchanges, and a JPEG reader.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <httplib.h>

#include "backoffice.h"
#include "options.h"
#include "sessions.h"

namespace backoffice::testing {

// A clock that moves only when the test says so.
class ManualClock {
 public:
  Clock AsClock();
  void Advance(std::chrono::seconds by);

 private:
  std::atomic<std::int64_t> offset_seconds_{0};
  TimePoint start_ = std::chrono::steady_clock::now();
};

// A back office on 127.0.0.1 and a port of the system's choosing, stopped
// when the object goes.
class TestServer {
 public:
  explicit TestServer(Options options = {});
  ~TestServer();
  int port() const { return server_.port(); }
  bool started() const { return started_; }
  ManualClock& clock() { return clock_; }
  // Stops the server, and ends the test program if that takes more than ten
  // seconds: a server that cannot be stopped must not keep the suite waiting.
  void StopOrDie();

 private:
  static Options WithFreePort(Options options);
  ManualClock clock_;
  BackOffice server_;
  bool started_ = false;
};

struct Answer {
  bool ok = false;  // an HTTP answer arrived whole
  int status = 0;
  std::string body;
  httplib::Headers headers;
  std::string header(const std::string& name) const;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// A browser of one session: it keeps the session cookie that the server sets
// and sends it back, as a browser does.
class Browser {
 public:
  explicit Browser(int port);
  Answer Get(const std::string& target);
  Answer Post(const std::string& target, const Fields& fields);
  const std::string& session() const { return session_; }
  void set_session(std::string session) { session_ = std::move(session); }

 private:
  Answer Finish(const httplib::Result& result);
  httplib::Headers CookieHeaders() const;
  int port_;
  std::string session_;
};

// Percent-encodes every byte but the unreserved ones, as a form post does.
std::string UrlEncode(std::string_view bytes);
std::string FormBody(const Fields& fields);

// The text of the page's <title>, with the five HTML entities the server
// writes turned back into characters. Empty when there is none.
std::string TitleOf(std::string_view html);

// Logs the browser in with the fixed captcha the server was started with.
Answer LogIn(Browser& browser, const std::string& account, const std::string& password, const std::string& captcha);

// One request written straight to a socket, and what came back before the
// server closed the connection or `wait` ran out.
struct RawExchange {
  std::string received;
  bool closed = false;     // the server closed the connection
  bool timed_out = false;  // `wait` ran out first
};
RawExchange ExchangeRaw(int port, const std::string& request, std::chrono::milliseconds wait);

// Splits a raw HTTP answer at the blank line. Empty body when there is none.
std::pair<std::string, std::string> SplitHead(const std::string& raw);

struct DecodedJpeg {
  bool ok = false;  // decoded without a fatal error
  int width = 0;
  int height = 0;
  int warnings = 0;
  std::vector<std::uint8_t> gray;  // width * height, rows top down
};
DecodedJpeg DecodeJpeg(std::string_view bytes);

// Reads the digits of a captcha picture by matching the simulator's glyphs
// against the dark pixels. '?' for a digit that does not match well.
std::string ReadCaptcha(const DecodedJpeg& picture);

}  // namespace backoffice::testing
