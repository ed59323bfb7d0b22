#!/usr/bin/env bash
# The direction of includes under src/, as a matrix of folder to what it may
# include. Prints offenders and fails if there are any.
#
#   program code (app, skin, page, account, console)  -> the standard library, the seams, resources
#   the seams (browser/, platform/ without subfolders) -> the standard library, the seams
#   platform/common                                  -> the standard library, the seams, itself
#   a host (platform/sim, gtk, win32) and its browsers  -> any system header, the seams,
#                                                        platform/common, its own folders
#   only a host's factory names its browser engine (browser/webkit, browser/mshtml)
set -euo pipefail
cd "$(dirname "$0")/.."

standard='algorithm|array|atomic|bit|cassert|cctype|cerrno|charconv|chrono|cinttypes|climits|cmath|compare|concepts|cstddef|cstdint|cstdio|cstdlib|cstring|ctime|deque|exception|format|functional|initializer_list|iomanip|ios|iosfwd|iostream|istream|iterator|limits|list|map|memory|new|numeric|optional|ostream|random|ranges|set|span|sstream|stdexcept|string|string_view|system_error|tuple|type_traits|unordered_map|unordered_set|utility|variant|vector'
seams='(browser|platform)/[^/]+'
program='(app|skin|page|account|console)/[^/]+'

# The folder's rule: "<system headers allowed: any|standard> <pattern of quoted includes>".
rule_of() {
  local file=$1
  case "$file" in
    src/app/* | src/skin/* | src/page/* | src/account/* | src/console/*)
      echo "standard ^($program|$seams|resources/.+)$" ;;
    src/platform/common/*) echo "standard ^($seams|platform/common/[^/]+)$" ;;
    src/platform/sim/*) echo "any ^($seams|platform/common/[^/]+|platform/sim/[^/]+)$" ;;
    src/platform/gtk/host_factory.cpp)
      echo "any ^($seams|platform/common/[^/]+|platform/gtk/[^/]+|browser/webkit/[^/]+)$" ;;
    src/platform/gtk/*) echo "any ^($seams|platform/common/[^/]+|platform/gtk/[^/]+)$" ;;
    src/browser/webkit/*) echo "any ^($seams|platform/common/[^/]+|platform/gtk/[^/]+|browser/webkit/.+)$" ;;
    src/platform/win32/host_factory.cpp)
      echo "any ^($seams|platform/common/[^/]+|platform/win32/[^/]+|browser/mshtml/[^/]+)$" ;;
    src/platform/win32/*) echo "any ^($seams|platform/common/[^/]+|platform/win32/[^/]+)$" ;;
    src/browser/mshtml/*) echo "any ^($seams|platform/common/[^/]+|platform/win32/[^/]+|browser/mshtml/[^/]+)$" ;;
    # After every subfolder: the seams' own files.
    src/browser/* | src/platform/*) echo "standard ^$seams$" ;;
    *) echo "none" ;;
  esac
}

bad=0
while IFS= read -r f; do
  read -r system quoted <<<"$(rule_of "$f")"
  if [[ "$system" == none ]]; then
    echo "$f: a folder the include check does not know"
    bad=1
    continue
  fi
  while IFS= read -r line; do
    header=$(sed -E 's/^#include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    if [[ "$line" == *'<'* ]]; then
      [[ "$system" == any || "$header" =~ ^($standard)$ ]] && continue
    else
      # Quoted includes beside the file (generated or local) stay in its folder.
      [[ "$header" != */* ]] && continue
      [[ "$header" =~ $quoted ]] && continue
    fi
    echo "$f: $line"
    bad=1
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$f" | sed -E 's/^[[:space:]]*#[[:space:]]*/#/')
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
exit $bad
