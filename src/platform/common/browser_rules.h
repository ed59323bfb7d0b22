#pragma once
// What every host's browser control does the same way, whatever its engine:
// which addresses count as the page's own site (a new window for the page's
// own site opens in the same browser, another site in the desktop's
// browser), and the page of our own shown in a browser someone sees when
// an address cannot be loaded.

#include <cstdint>
#include <string>
#include <string_view>

namespace jlz::common {

// Whether `target` belongs to the same site as `page`: the same scheme and
// host (letter case aside) and the same port (80 for http and 443 for https
// when none is written). An address without a host is no one's site.
bool SameSite(std::string_view page, std::string_view target);

// Why a page could not be loaded, in Chinese (program text, GBK), for the
// status the browser control reports (platform/vocabulary.h's kNavigate...,
// or any other code), with the engine's own code or words after it in
// brackets when `detail` is not empty.
std::string LoadFailureReason(std::uint32_t navigate_status, std::string_view detail);

// The page shown when `address` could not be loaded, for `reason`: Chinese
// text, the address and the reason as text only (escaped), and a link that
// loads the address again. Program text (GBK) in and out; the page declares
// `charset`, the encoding the host hands it to its engine in.
std::string LoadErrorPage(std::string_view address, std::string_view reason, std::string_view charset);

}  // namespace jlz::common
