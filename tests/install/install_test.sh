#!/usr/bin/env bash
# The client installed as a desktop program: `cmake --install` into a
# prefix of the test's own, then the .deb (CPack) installed with dpkg into a
# throw-away root (its own dpkg database, so the machine's packages are not
# touched); each time the installed client starts from an unrelated folder,
# shows its login window and ends on Escape with code 0.
#   install_test.sh BUILD-DIR      (needs DISPLAY and xdotool)
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/jlz-install-test.XXXXXX)
client_pid=
cleanup() {
  if [[ -n "$client_pid" ]] && kill -0 "$client_pid" 2>/dev/null; then kill "$client_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install_test: $*" >&2; exit 1; }
[[ -n "${DISPLAY:-}" ]] || fail "needs a display: run under xvfb-run"

# Starts the installed client at $1 from a folder of its own, waits for the
# login window, presses Escape and expects the program to end with 0.
run_client() {
  local client=$1 home=$work/home-$2
  mkdir -p "$home/elsewhere" "$home/tmp"
  (cd "$home/elsewhere" && exec env XDG_DATA_HOME="$home/data" TMPDIR="$home/tmp" "$client") &
  client_pid=$!
  local window=
  for _ in $(seq 100); do
    window=$(timeout 5 xdotool search --onlyvisible --name '霁蓝舟建站用户端' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$client_pid" 2>/dev/null || fail "$client ended before its window came up"
    sleep 0.2
  done
  [[ -n "$window" ]] || fail "$client showed no login window"
  # Escape again if the first one came before the window took the focus;
  # a client that outlives every try is ended and the test fails.
  for _ in 1 2 3; do
    timeout 5 xdotool windowfocus --sync "$window" || true
    timeout 5 xdotool key Escape || true
    for _ in $(seq 50); do kill -0 "$client_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$client_pid" 2>/dev/null || break
  done
  if kill -0 "$client_pid" 2>/dev/null; then
    kill "$client_pid"
    fail "$client did not end on Escape"
  fi
  local code=0
  wait "$client_pid" || code=$?
  client_pid=
  [[ $code -eq 0 ]] || fail "$client ended with $code"
  [[ -f "$home/data/jilanzhou/system/SkinH_EL.dll" ]] || fail "$client installed no skin library"
}

# Everything a desktop program has, at its place under the prefix.
check_layout() {
  local prefix=$1
  for file in bin/jilanzhou bin/jilanzhou-backoffice bin/jilanzhou-pageprobe \
      lib/jlz-web-extensions/libjlz_web_extension.so lib/jilanzhou/SkinH_EL.dll \
      share/applications/jilanzhou.desktop share/icons/hicolor/48x48/apps/jilanzhou.png \
      share/icons/hicolor/128x128/apps/jilanzhou.png; do
    [[ -e "$prefix/$file" ]] || fail "$prefix/$file is missing"
  done
  [[ $(ls "$prefix/lib/jlz-web-extensions") == libjlz_web_extension.so ]] || fail "the extension's folder holds more"
  grep -qx 'Exec=jilanzhou' "$prefix/share/applications/jilanzhou.desktop" || fail "the menu entry starts no jilanzhou"
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$prefix/share/applications/jilanzhou.desktop"; fi
}

echo "== cmake --install"
timeout 120 cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_layout "$work/prefix"
run_client "$work/prefix/bin/jilanzhou" prefix

echo "== the .deb, installed with dpkg into a root of its own"
timeout 600 cpack --config "$build/CPackConfig.cmake" -B "$work/pack" >/dev/null
deb=$(ls "$work"/pack/jilanzhou_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libgtk-3-0 libwebkit2gtk-4.1-0 libcurl; do
  [[ "$depends" == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
done
# A Chinese font, any of three, as one group of alternatives.
cjk_fonts='fonts-noto-cjk | fonts-wqy-zenhei | fonts-wqy-microhei'
[[ ", $depends," == *", $cjk_fonts,"* ]] || fail "the package does not depend on a Chinese font ($cjk_fonts): $depends"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root's own database knows none of the libraries, which the machine has.
dpkg_root=(dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --log=/dev/null)
timeout 120 "${dpkg_root[@]}" -i "$deb" >/dev/null
check_layout "$root/usr"
run_client "$root/usr/bin/jilanzhou" deb
timeout 120 "${dpkg_root[@]}" --purge jilanzhou >/dev/null
[[ ! -e "$root/usr/bin/jilanzhou" ]] || fail "purging the package left the client"
echo "install_test: passed"
