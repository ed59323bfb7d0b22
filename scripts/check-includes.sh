#!/usr/bin/env bash
# The floors of src/ and the arrows between them: every quoted include must
# point at the file's own folder or at a folder its floor may use, and only
# the hosts, their engines and the composition root may include system
# headers beyond the standard library. Prints offenders and fails if any.
#
#   client                         the composition root: everything below
#   account                        -> console, site_content, skin, app, page, the seams, resources
#   site_content                   -> app, page, the seams (a site's content in and out)
#   console                        -> site_content, app, page, the seams, resources
#   skin                           -> app, page, the seams, resources
#   app                            -> page, the seams
#   page                           -> the seams
#   platform/gtk/webkit            the Linux host's engine: -> platform/gtk, platform/common, the seams
#   platform/win32/mshtml          the Windows host's engine: -> platform/win32, platform/common, the seams
#   platform/sim/scripted          the in-memory host's pages: -> platform/sim, platform/common, the seams
#   platform/gtk, win32, sim       a host: -> platform/common, the seams (never its engine)
#   platform/common                -> the seams
#   platform (the seam's files)    -> browser
#   browser (the browser seam)     -> nothing above it
#   resources                      the constant data's records: nothing
#   skin_library                   our skin library's shared reader: nothing
#   skin_library/gtk, win32        its two halves: -> skin_library, any system header
#
# A folder's subfolders belong to it (platform/gtk/webkit/extension is part
# of the engine). Headers generated into the build are quoted without a folder.
set -euo pipefail
cd "$(dirname "$0")/.."

standard='algorithm|array|atomic|bit|cassert|cctype|cerrno|charconv|chrono|cinttypes|climits|cmath|compare|concepts|cstddef|cstdint|cstdio|cstdlib|cstring|ctime|deque|exception|format|functional|initializer_list|iomanip|ios|iosfwd|iostream|istream|iterator|limits|list|map|memory|new|numeric|optional|ostream|random|ranges|set|span|sstream|stdexcept|string|string_view|system_error|thread|tuple|type_traits|unordered_map|unordered_set|utility|variant|vector'
seams='browser platform'

# floor: "<system headers: any|standard> <folders it may include, besides its own>"
declare -A floor=(
  [client]="any app skin page account console site_content $seams platform/common platform/gtk platform/gtk/webkit platform/win32 platform/win32/mshtml"
  [account]="standard console site_content skin app page $seams resources"
  [site_content]="standard app page $seams"
  [console]="standard site_content app page $seams resources"
  [skin]="standard app page $seams resources"
  [app]="standard page $seams"
  [page]="standard $seams"
  [platform/gtk/webkit]="any platform/gtk platform/common $seams"
  [platform/win32/mshtml]="any platform/win32 platform/common $seams"
  [platform/sim/scripted]="any platform/sim platform/common $seams"
  [platform/gtk]="any platform/common $seams"
  [platform/win32]="any platform/common $seams"
  [platform/sim]="any platform/common $seams"
  [platform/common]="standard $seams"
  [platform]="standard browser"
  [browser]="standard"
  [resources]="standard"  # the records of the constant data built from resources/
  [skin_library]="standard"
  [skin_library/gtk]="any skin_library"
  [skin_library/win32]="any skin_library"
)

# The floor a folder under src/ stands on: the longest key that is it or holds it.
floor_of() {
  local dir=$1
  while [[ -n "$dir" && "$dir" != . ]]; do
    [[ -n "${floor[$dir]+set}" ]] && { echo "$dir"; return; }
    dir=$(dirname "$dir")
  done
}

bad=0
while IFS= read -r file; do
  dir=$(dirname "${file#src/}")
  own=$(floor_of "$dir")
  if [[ -z "$own" ]]; then
    echo "$file: a folder with no floor in scripts/check-includes.sh"
    bad=1
    continue
  fi
  read -r system allowed <<<"${floor[$own]}"
  while IFS= read -r line; do
    [[ "$line" =~ ^#include[[:space:]]*[\<\"]([^\>\"]+) ]] && header=${BASH_REMATCH[1]}
    if [[ "$line" == *'<'* ]]; then
      [[ "$system" == any || "$header" =~ ^($standard)$ ]] && continue
    else
      [[ "$header" != */* ]] && continue
      target=$(floor_of "$(dirname "$header")")
      [[ "$target" == "$own" ]] && continue
      [[ -n "$target" && " $allowed " == *" $target "* ]] && continue
    fi
    echo "$file ($own): $line"
    bad=1
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" | sed -E 's/^[[:space:]]*#[[:space:]]*/#/')
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
exit $bad
