// The HTTP read on WinINet: a direct connection with the program's user
// agent, a GET that neither reads nor writes the cache, and the process's
// cookie store, which the browser controls share. Time-outs and the body's
// size are bounded; what arrived before a failure is the answer.

#include <windows.h>

#include <wininet.h>

#include <cctype>
#include <string_view>

#include "platform/win32/win32_host.h"

namespace jlz::win32 {
namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr DWORD kConnectTimeoutMs = 10'000;
constexpr DWORD kTransferTimeoutMs = 30'000;
constexpr size_t kMaxBodyBytes = 8u << 20;

struct InternetHandle {
  HINTERNET handle;
  ~InternetHandle() {
    if (handle != nullptr) InternetCloseHandle(handle);
  }
};

bool HasScheme(std::string_view address, std::string_view scheme) {
  if (address.size() <= scheme.size() || address[scheme.size()] != ':') return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
  }
  return true;
}

void SetTimeouts(HINTERNET session) {
  DWORD connect = kConnectTimeoutMs;
  DWORD transfer = kTransferTimeoutMs;
  InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionA(session, INTERNET_OPTION_SEND_TIMEOUT, &transfer, sizeof transfer);
  InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &transfer, sizeof transfer);
  HTTP_VERSION_INFO version{1, 0};
  InternetSetOptionA(session, INTERNET_OPTION_HTTP_VERSION, &version, sizeof version);
}

}  // namespace

platform::Bytes Win32Host::HttpGet(const std::string& address) {
  const std::string url = address.substr(0, address.find('#'));
  // Only the web: WinINet would also open ftp and file addresses.
  if (!HasScheme(url, "http") && !HasScheme(url, "https")) return {};
  InternetHandle session{InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)};
  if (session.handle == nullptr) return {};
  SetTimeouts(session.handle);
  static constexpr char kHeaders[] = "Accept: */*\r\n";
  const DWORD flags =
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_UI;
  InternetHandle request{InternetOpenUrlA(session.handle, url.c_str(), kHeaders, sizeof kHeaders - 1, flags, 0)};
  if (request.handle == nullptr) return {};
  platform::Bytes body;
  const ULONGLONG deadline = GetTickCount64() + kTransferTimeoutMs;
  char buffer[16384];
  DWORD got = 0;
  while (body.size() < kMaxBodyBytes && GetTickCount64() < deadline &&
         InternetReadFile(request.handle, buffer, sizeof buffer, &got) && got > 0) {
    body.insert(body.end(), buffer, buffer + got);
  }
  if (body.size() > kMaxBodyBytes) body.resize(kMaxBodyBytes);
  return body;
}

}  // namespace jlz::win32
