#!/usr/bin/env bash
# The program's own code includes only the standard library and the seams
# (src/browser and src/platform, without their hosts). Prints offenders and
# fails if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

standard='algorithm|array|atomic|bit|cassert|cctype|cerrno|charconv|chrono|cinttypes|climits|cmath|compare|concepts|cstddef|cstdint|cstdio|cstdlib|cstring|ctime|deque|exception|format|functional|initializer_list|iomanip|ios|iosfwd|iostream|istream|iterator|limits|list|map|memory|new|numeric|optional|ostream|random|ranges|set|span|sstream|stdexcept|string|string_view|system_error|tuple|type_traits|unordered_map|unordered_set|utility|variant|vector'
files=$(find src/app src/skin src/page src/account src/console src/browser src/platform \
          -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null || true)
bad=0
for f in $files; do
  while IFS= read -r line; do
    header=$(sed -E 's/^#include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    if [[ "$line" == *'<'* ]]; then
      [[ "$header" =~ ^($standard)$ ]] && continue
    else
      [[ "$header" =~ ^(app|skin|page|account|console|browser|platform)/[^/]+$ ]] && continue
      [[ "$header" =~ ^resources/ ]] && continue
    fi
    echo "$f: $line"
    bad=1
  done < <(grep -E '^#include' "$f")
done
exit $bad
