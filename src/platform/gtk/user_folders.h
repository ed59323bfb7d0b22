#pragma once
// The per-user folders the host writes into.

#include <string>

namespace jlz::gtk {

// A folder of this user's own, checked component by component from the
// root. The last `own` components are the program's: created 0700 when
// missing, and accepted only as real directories (not links) that this user
// owns, closed to everyone else. The path in GBK; empty when it cannot be had.
std::string PrivateFolder(const std::string& utf8_path, int own);

}  // namespace jlz::gtk
