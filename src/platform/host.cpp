// The seam's entry points: the rules every host meets, applied once above
// the hosts' primitives.

#include "platform/host.h"

#include "browser/text_rules.h"
#include "platform/edit_rules.h"

namespace jlz::platform {

// LimitToBytes gets the byte count from kTrayTipMaxBytes, so every host's tray tip is cut the same
// way before its Do primitive sees it.
std::string WindowSystem::CutTrayTip(std::string_view tip) {
  return LimitToBytes(tip, kTrayTipMaxBytes);
}

LoadOutcome WindowSystem::OutcomeOf(const BrowserReport& report) {
  if (report.busy) return LoadOutcome::Loading;
  const std::uint32_t status = report.navigate_error;
  // A status of 600 or more is matched against the three kNavigate codes below. For example, 0 or
  // 404 gives Shown, and any unmatched status from 600 up gives Failed.
  if (status < 600) return LoadOutcome::Shown;  // none, or an HTTP answer the server sent
  switch (status) {
    case kNavigateCannotConnect: return LoadOutcome::Refused;
    case kNavigateConnectionTimeout: return LoadOutcome::TimedOut;
    case kNavigateNameNotResolved: return LoadOutcome::Unreachable;
    default: return LoadOutcome::Failed;
  }
}

BrowserLocation WindowSystem::LocateBrowser(WindowHandle window, int index) {
  // OutcomeOf reads only busy and navigate_error, so moving address and title out afterwards
  // leaves the outcome intact.
  BrowserReport report = DoReadBrowser(window, index);
  const LoadOutcome outcome = OutcomeOf(report);
  return {std::move(report.address), std::move(report.title), outcome};
}

std::optional<HttpRequest> HttpRequest::For(std::string_view address) {
  if (!text::StartsIgnoreCase(address, "http://") && !text::StartsIgnoreCase(address, "https://")) {
    return std::nullopt;
  }
  HttpRequest request;
  request.address = address.substr(0, address.find('#'));
  return request;
}

Bytes HttpClient::HttpGet(std::string_view address) {
  const std::optional<HttpRequest> request = HttpRequest::For(address);
  // A refused address never reaches the host and yields the same empty body as a read where
  // nothing arrives.
  if (!request) return {};
  Bytes body = DoHttpGet(*request);
  // The cut is applied here too, so a host that returns more is still held to max_body_bytes.
  if (body.size() > request->max_body_bytes) body.resize(request->max_body_bytes);
  return body;
}

}  // namespace jlz::platform
