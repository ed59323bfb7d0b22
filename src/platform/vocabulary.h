#pragma once
// The seam's own vocabulary: the codes, names and bounds that the program
// and every host must agree on. Each is written here once; hosts take the
// rules that go with them from the seam's entry points (host.h) and
// platform/common/seam_rules.h.

#include <cstddef>
#include <cstdint>

namespace jlz::platform {

// What the notification-area icon's callback message carries in its low
// word: the mouse message that reached the icon (WindowEvents::OnTray).
enum TrayEvent : int {
  kTrayLeftUp = 1,       // WM_LBUTTONUP
  kTrayDoubleClick = 2,  // WM_LBUTTONDBLCLK
  kTrayRightUp = 3,      // WM_RBUTTONUP
};

// A tray tip holds at most 63 bytes with its terminator (the szTip of the
// first NOTIFYICONDATAA): 62 bytes of GBK text, never half a character.
inline constexpr int kTrayTipMaxBytes = 62;

// The window that holds a browser's document, and the registered message it
// answers with the document (the browser control of the original platform).
inline constexpr char kDocumentWindowClass[] = "Internet Explorer_Server";
inline constexpr char kDocumentObjectMessage[] = "WM_HTML_GETOBJECT";

// RegisterWindowMessageA hands out numbers from 0xC000 up.
inline constexpr std::uint32_t kFirstRegisteredMessage = 0xC000;

// The captcha read: a user waits for it, so it connects within 5 s and has
// the whole picture (redirects included) within 10 s, or gives up.
inline constexpr int kHttpConnectTimeoutMs = 5'000;
inline constexpr int kHttpTotalTimeoutMs = 10'000;
// The most body bytes a read keeps; a captcha is a few kilobytes.
inline constexpr std::size_t kHttpMaxBodyBytes = 8u << 20;
// The read names itself as the old browser the back office was written for,
// takes any type, and goes past every cache on the way, either way.
inline constexpr char kHttpUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
struct HttpHeader {
  const char* name;
  const char* value;
};
inline constexpr HttpHeader kHttpRequestHeaders[] = {
    {"Accept", "*/*"},
    {"Pragma", "no-cache"},
    {"Cache-Control", "no-cache"},
};

// The status codes of DWebBrowserEvents2::NavigateError that tell why a
// page could not be loaded; a host reports its engine's failures as the
// nearest of them. From 1 to 599 the status is an HTTP answer's, which
// shows the server's own page.
inline constexpr std::uint32_t kNavigateCannotConnect = 0x800C0004;       // INET_E_CANNOT_CONNECT: refused
inline constexpr std::uint32_t kNavigateNameNotResolved = 0x800C0005;     // INET_E_RESOURCE_NOT_FOUND
inline constexpr std::uint32_t kNavigateDataNotAvailable = 0x800C0007;    // INET_E_DATA_NOT_AVAILABLE: broken off
inline constexpr std::uint32_t kNavigateDownloadFailure = 0x800C0008;     // INET_E_DOWNLOAD_FAILURE
inline constexpr std::uint32_t kNavigateConnectionTimeout = 0x800C000B;   // INET_E_CONNECTION_TIMEOUT
inline constexpr std::uint32_t kNavigateInvalidCertificate = 0x800C0019;  // INET_E_INVALID_CERTIFICATE

}  // namespace jlz::platform
