#pragma once
// RemittanceWindow: the accounts into which a customer pays the service,
// one page per payment channel, opened modal from the console's menu.

#include "platform/design.h"

namespace jlz::console {

const platform::WindowDesign& RemittanceWindow();

}  // namespace jlz::console
