#!/usr/bin/env bash
# Installs the Debian packages the project needs, in two sets:
#   setup.sh run    what building and running the client and the back-office
#                   simulator need (the demo: scripts/run.sh)
#   setup.sh        everything: that, and what the tests, the benchmarks, the
#                   Windows builds and their runs under Wine, the linters and
#                   the fuzzing need (scripts/test.sh, CI)
# Idempotent: when everything is already present it installs nothing.
set -euo pipefail

usage() { echo "usage: setup.sh [run|test]" >&2; exit 2; }
(($# <= 1)) || usage
set_wanted=${1:-test}

# Building the client and the simulator, and running them (under Xvfb when
# there is no display), with a font that has Chinese characters.
run_packages=(
  cmake g++ make pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libjpeg-dev
  libcpp-httplib-dev libsqlite3-dev
  xvfb xauth
  fonts-noto-cjk fonts-wqy-zenhei
)

# The tests and everything around them.
test_packages=(
  git curl
  libgtest-dev libgmock-dev libbenchmark-dev
  xdotool imagemagick dbus-daemon locales
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 nsis zip
  clang-format clang-tidy
  clang-14 libclang-rt-14-dev
  # The packages' checks (tests/install): lintian, the AppStream and menu
  # entry validators, and the SVG loader that draws the scalable icon.
  lintian appstream desktop-file-utils libgdk-pixbuf2.0-bin librsvg2-common
)

case "$set_wanted" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[[ "$set_wanted" == test ]] || exit 0

# The Chinese locale: under it the Wine tests' ANSI code page is 936, and the
# toolkit's and the page's menus speak the user's language. The German one
# writes numbers with a decimal comma, which the program's own number texts
# must not take on.
locales_wanted=(zh_CN de_DE)
locales_missing=()
for name in "${locales_wanted[@]}"; do
  locale -a 2>/dev/null | grep -qix "$name.utf8" || locales_missing+=("$name")
done
if ((${#locales_missing[@]})); then
  echo "setup: generating the ${locales_missing[*]} UTF-8 locales"
  for name in "${locales_missing[@]}"; do
    if ! grep -qx "$name.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$name.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo[@]}" locale-gen >/dev/null
fi
