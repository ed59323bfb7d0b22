#include "support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "captcha.h"

namespace backoffice::testing {

Clock ManualClock::AsClock() {
  return [this] { return start_ + std::chrono::seconds(offset_seconds_.load()); };
}

void ManualClock::Advance(std::chrono::seconds by) {
  offset_seconds_ += by.count();
}

Options TestServer::WithFreePort(Options options) {
  options.port = 0;
  return options;
}

TestServer::TestServer(Options options) : server_(WithFreePort(std::move(options)), clock_.AsClock()) {
  started_ = server_.Start();
}

TestServer::~TestServer() {
  StopOrDie();
}

void TestServer::StopOrDie() {
  auto stopped = std::async(std::launch::async, [this] { server_.Stop(); });
  if (stopped.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fprintf(stderr, "FATAL: the back office did not stop within ten seconds\n");
    std::_Exit(1);
  }
}

std::string Answer::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

Browser::Browser(int port) : port_(port) {}

httplib::Headers Browser::CookieHeaders() const {
  if (session_.empty()) return {};
  return {{"Cookie", std::string(kSessionCookie) + "=" + session_}};
}

Answer Browser::Finish(const httplib::Result& result) {
  Answer answer;
  if (!result) return answer;
  answer.ok = true;
  answer.status = result->status;
  answer.body = result->body;
  answer.headers = result->headers;
  const std::string prefix = std::string(kSessionCookie) + "=";
  for (auto [it, end] = result->headers.equal_range("Set-Cookie"); it != end; ++it) {
    if (it->second.starts_with(prefix)) {
      session_ = it->second.substr(prefix.size(), it->second.find(';') - prefix.size());
    }
  }
  return answer;
}

Answer Browser::Get(const std::string& target) {
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(5, 0);
  return Finish(client.Get(target.c_str(), CookieHeaders()));
}

Answer Browser::Post(const std::string& target, const Fields& fields) {
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(5, 0);
  return Finish(client.Post(target.c_str(), CookieHeaders(), FormBody(fields), "application/x-www-form-urlencoded"));
}

std::string UrlEncode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string FormBody(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += UrlEncode(name) + "=" + UrlEncode(value);
  }
  return body;
}

std::string TitleOf(std::string_view html) {
  const auto open = html.find("<title>");
  const auto close = html.find("</title>");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
  std::string text(html.substr(open + 7, close - open - 7));
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}};
  for (const auto& [entity, c] : kEntities) {
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), 1, c);
    }
  }
  return text;
}

Answer LogIn(Browser& browser, const std::string& account, const std::string& password, const std::string& captcha) {
  return browser.Post("/User_User/Admin_ChkLogin.asp",
                      {{"UserName", account}, {"PassWord", password}, {"VerifyCode", captcha}});
}

RawExchange ExchangeRaw(int port, const std::string& request, std::chrono::milliseconds wait) {
  RawExchange exchange;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return exchange;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    ::close(fd);
    return exchange;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Bounded by the deadline and by a count of reads.
  for (int reads = 0; reads < 10000; ++reads) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      exchange.timed_out = true;
      break;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      exchange.timed_out = true;
      break;
    }
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      exchange.closed = true;
      break;
    }
    exchange.received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return exchange;
}

std::pair<std::string, std::string> SplitHead(const std::string& raw) {
  const auto blank = raw.find("\r\n\r\n");
  if (blank == std::string::npos) return {raw, {}};
  return {raw.substr(0, blank), raw.substr(blank + 4)};
}

namespace {

struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}
void Quiet(j_common_ptr) {}

}  // namespace

DecodedJpeg DecodeJpeg(std::string_view bytes) {
  // Lives outside the setjmp frame, so that it keeps what was read when
  // libjpeg jumps back.
  static thread_local DecodedJpeg result;
  result = DecodedJpeg{};
  jpeg_decompress_struct info{};
  ErrorTrap trap{};
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = JumpOnError;
  trap.manager.output_message = Quiet;
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return result;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&info);
  result.width = static_cast<int>(info.output_width);
  result.height = static_cast<int>(info.output_height);
  result.gray.assign(static_cast<std::size_t>(result.width * result.height), 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &result.gray[static_cast<std::size_t>(info.output_scanline) * result.width];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  result.warnings = static_cast<int>(trap.manager.num_warnings);
  result.ok = true;
  jpeg_destroy_decompress(&info);
  return result;
}

std::string ReadCaptcha(const DecodedJpeg& picture) {
  const int w = picture.width;
  const int h = picture.height;
  auto ink = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && picture.gray[static_cast<std::size_t>(y * w + x)] < 128;
  };
  // Digits are drawn bold: each glyph pixel and its right neighbour.
  auto glyph_ink = [](int digit, int col, int row) {
    if (row < 0 || row >= kGlyphHeight) return false;
    auto bit = [&](int c) {
      return c >= 0 && c < kGlyphWidth && (DigitGlyph(digit)[row] & (1u << (kGlyphWidth - 1 - c)));
    };
    return bit(col) || bit(col - 1);
  };
  // Columns with ink, in runs: one run per digit.
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < w; ++x) {
    bool any = false;
    for (int y = 0; y < h; ++y) any = any || ink(x, y);
    if (!any) continue;
    if (!runs.empty() && runs.back().second == x - 1) {
      runs.back().second = x;
    } else {
      runs.emplace_back(x, x);
    }
  }
  std::string text;
  for (const auto& [first, last] : runs) {
    int best_digit = -1;
    int best_misses = 1 << 30;
    for (int digit = 0; digit < 10; ++digit) {
      for (int left = first - kGlyphWidth; left <= first; ++left) {
        for (int top = 0; top + kGlyphHeight <= h; ++top) {
          int misses = 0;
          for (int x = first - 2; x <= last + 2; ++x) {
            for (int y = 0; y < h; ++y) misses += ink(x, y) != glyph_ink(digit, x - left, y - top);
          }
          if (misses < best_misses) {
            best_misses = misses;
            best_digit = digit;
          }
        }
      }
    }
    text += best_misses <= 3 ? static_cast<char>('0' + best_digit) : '?';
  }
  return text;
}

}  // namespace backoffice::testing
