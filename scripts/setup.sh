#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: when everything is already present it installs nothing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config git curl
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libjpeg-dev
  libcpp-httplib-dev libsqlite3-dev
  xvfb xauth xdotool imagemagick dbus-daemon locales
  fonts-noto-cjk fonts-wqy-zenhei
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64
  clang-format clang-tidy
  clang-14 libclang-rt-14-dev
)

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
