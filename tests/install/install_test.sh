#!/usr/bin/env bash
# The client installed as a desktop program: `cmake --install` into a
# prefix of the test's own, then the two .deb packages (CPack: jilanzhou, the
# client; jilanzhou-tools, the simulator and the page probe) checked by
# lintian and installed with dpkg into a throw-away root (its own dpkg
# database, so the machine's packages are not touched). Each time the
# installed client starts from an unrelated folder, shows its login window
# and ends on Escape with code 0; from the packages, the simulator answers and
# the probe drives a page through the installed web-process extension.
#   install_test.sh BUILD-DIR
# Needs DISPLAY, xdotool, lintian, appstreamcli, desktop-file-validate,
# gdk-pixbuf-thumbnailer and ImageMagick's compare (scripts/setup.sh test).
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/jlz-install-test.XXXXXX)
client_pid=
server_pid=
cleanup() {
  if [[ -n "$client_pid" ]] && kill -0 "$client_pid" 2>/dev/null; then kill "$client_pid"; fi
  if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then kill "$server_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install_test: $*" >&2; exit 1; }
# The menu entry is named after the application's id on the session bus, so
# that the desktop's notices and window lists find it.
app_id=$(sed -n 's/.*kApplicationId\[\] = "\([^"]*\)".*/\1/p' "$(dirname "$0")/../../src/platform/gtk/session.h")
[[ -n "$app_id" ]] || fail "no application id in src/platform/gtk/session.h"
desktop_entry=share/applications/$app_id.desktop
[[ -n "${DISPLAY:-}" ]] || fail "needs a display: run under xvfb-run"
for tool in xdotool lintian appstreamcli desktop-file-validate gdk-pixbuf-thumbnailer compare readelf curl; do
  command -v "$tool" >/dev/null || fail "needs $tool: run bash scripts/setup.sh"
done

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
  # The skin library in use is the package's own file, not a copy in the
  # user's folder.
  local library
  library=$(readlink -f "${client%/bin/jilanzhou}/lib/jilanzhou/skin/SkinH_EL.dll")
  grep -qF "$library" "/proc/$client_pid/maps" || fail "$client did not load its package's skin library"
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
  # What it writes is the package's file, stripped as Debian ships it.
  cmp -s "$library" "$home/data/jilanzhou/system/SkinH_EL.dll" || fail "$client wrote another skin library"
  if readelf -S "$library" | grep -q '\.debug_info'; then fail "the skin library carries debug information"; fi
}

# The installed simulator at $1 starts on a free port, serves its login
# page, and ends with 0 on SIGTERM.
run_backoffice() {
  local program=$1 log=$work/backoffice.log address=
  "$program" --port 0 --captcha 1234 >"$log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/[^ ]*' "$log" | head -n 1 || true)
    [[ -n "$address" ]] && break
    kill -0 "$server_pid" 2>/dev/null || fail "$program ended at start: $(cat "$log")"
    sleep 0.1
  done
  [[ -n "$address" ]] || fail "$program printed no address: $(cat "$log")"
  local status
  status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$address") || true
  [[ "$status" == 200 ]] || fail "$program answered $address with $status"
  kill -TERM "$server_pid"
  local code=0
  wait "$server_pid" || code=$?
  server_pid=
  [[ $code -eq 0 ]] || fail "$program ended with $code on SIGTERM"
}

# The installed probe at $1 counts a fixture page's text inputs: the page
# object reaches the page only through the installed web-process extension.
run_probe() {
  local probe=$1 page=$work/three-inputs.html answer
  printf '<html><body><form><input name=a><input type=text name=b><input type=password name=c>%s</form></body></html>\n' \
    '<input type=hidden name=d>' >"$page"
  answer=$(echo TextInputCount | timeout 60 "$probe" "file://$page") || fail "$probe failed on $page: $answer"
  [[ "$answer" == *'"op": "TextInputCount", "result": 3}'* ]] || fail "$probe counted otherwise: $answer"
}

client_files=(bin/jilanzhou lib/jilanzhou/web-extensions/libjlz_web_extension.so lib/jilanzhou/skin/SkinH_EL.dll
  "$desktop_entry" share/icons/hicolor/48x48/apps/jilanzhou.png
  share/icons/hicolor/128x128/apps/jilanzhou.png share/icons/hicolor/scalable/apps/jilanzhou.svg
  share/metainfo/test.jl.jilanzhou.metainfo.xml share/man/man1/jilanzhou.1.gz
  share/doc/jilanzhou/copyright share/doc/jilanzhou/changelog.gz)
tools_files=(bin/jilanzhou-backoffice bin/jilanzhou-pageprobe
  share/man/man1/jilanzhou-backoffice.1.gz share/man/man1/jilanzhou-pageprobe.1.gz
  share/doc/jilanzhou-tools/copyright share/doc/jilanzhou-tools/changelog.gz)

# Everything a desktop program has, at its place under the prefix.
check_layout() {
  local prefix=$1
  for file in "${client_files[@]}" "${tools_files[@]}"; do
    [[ -e "$prefix/$file" ]] || fail "$prefix/$file is missing"
  done
  # The client looks for its extension in lib/jlz-web-extensions.
  [[ $(readlink "$prefix/lib/jlz-web-extensions") == jilanzhou/web-extensions ]] ||
    fail "$prefix/lib/jlz-web-extensions is no link to the extension's folder"
  [[ $(ls "$prefix/lib/jlz-web-extensions/") == libjlz_web_extension.so ]] || fail "the extension's folder holds more"
  grep -qx 'Exec=jilanzhou' "$prefix/$desktop_entry" || fail "the menu entry starts no jilanzhou"
  desktop-file-validate "$prefix/$desktop_entry"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$prefix/share/metainfo/test.jl.jilanzhou.metainfo.xml" || fail "the AppStream text names another menu entry"
  appstreamcli validate --no-net "$prefix/share/metainfo/test.jl.jilanzhou.metainfo.xml" >/dev/null ||
    fail "the AppStream metainfo is not valid: $(appstreamcli validate --no-net "$prefix/share/metainfo/test.jl.jilanzhou.metainfo.xml")"
  # The scalable icon is the program's icon: drawn at 128 pixels it matches
  # the icon file's 128-pixel image but for the edges' smoothing.
  gdk-pixbuf-thumbnailer -s 128 "$prefix/share/icons/hicolor/scalable/apps/jilanzhou.svg" "$work/svg128.png"
  # compare's status is 1 when the pictures differ at all: its measure decides.
  local difference
  difference=$({ compare -metric RMSE "$prefix/share/icons/hicolor/128x128/apps/jilanzhou.png" "$work/svg128.png" \
    null: 2>&1 || true; } | sed -n 's/.*(\(.*\))/\1/p')
  awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.03) }' ||
    fail "the scalable icon differs from the program's icon (RMSE $difference)"
}

# Debian's hardening in each program and module of an unpacked package:
# read-only relocations bound at start, stack protector, position-independent
# programs, fortified libc calls where the code makes them; no debug symbols.
check_hardening() {
  local root=$1 file headers dynamic symbols sections
  for file in "$root"/usr/bin/* "$root"/usr/lib/jilanzhou/*/*; do
    [[ -L "$file" ]] && continue
    # Read whole, then matched: grep -q on a pipe would cut readelf short.
    headers=$(readelf -lhW "$file")
    dynamic=$(readelf -dW "$file")
    symbols=$(readelf -W --dyn-syms "$file")
    sections=$(readelf -SW "$file")
    [[ "$headers" == *GNU_RELRO* ]] || fail "$file has no read-only relocations"
    [[ "$dynamic" == *BIND_NOW* ]] || fail "$file is not bound at start (-z now)"
    [[ "$symbols" == *__stack_chk_fail* ]] || fail "$file has no stack protector"
    if grep -qE '\.(debug_info|symtab|comment) ' <<<"$sections"; then fail "$file is not stripped"; fi
    if [[ "$file" == */bin/* ]]; then
      [[ "$headers" == *'DYN (Position-Independent Executable'* ]] || fail "$file is no PIE"
      grep -qE '__[a-z_]+_chk\b' <<<"${symbols//__stack_chk_fail/}" || fail "$file calls no fortified libc function"
    fi
  done
}

echo "== cmake --install"
timeout 120 cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_layout "$work/prefix"
run_client "$work/prefix/bin/jilanzhou" prefix

echo "== the .deb packages: contents, dependencies, lintian"
timeout 600 cpack --config "$build/CPackConfig.cmake" -B "$work/pack" >/dev/null
client_deb=$(ls "$work"/pack/jilanzhou_*.deb)
tools_deb=$(ls "$work"/pack/jilanzhou-tools_*.deb)
[[ $(ls "$work"/pack/*.deb | wc -l) -eq 2 ]] || fail "cpack made other packages: $(ls "$work"/pack/*.deb)"
version=$(dpkg-deb -f "$client_deb" Version)
# Each file in its own package, and nothing else but folders.
contents() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort; }
[[ $(contents "$client_deb") == $(printf '%s\n' "${client_files[@]}" share/icons/hicolor/{16x16,32x32,64x64}/apps/jilanzhou.png lib/jlz-web-extensions | sort) ]] ||
  fail "jilanzhou holds other files: $(contents "$client_deb")"
[[ $(contents "$tools_deb") == $(printf '%s\n' "${tools_files[@]}" | sort) ]] ||
  fail "jilanzhou-tools holds other files: $(contents "$tools_deb")"
depends=$(dpkg-deb -f "$client_deb" Depends)
for needed in libgtk-3-0 libwebkit2gtk-4.1-0 libcurl; do
  [[ "$depends" == *"$needed"* ]] || fail "jilanzhou does not depend on $needed: $depends"
done
# A Chinese font, any of three, as one group of alternatives.
cjk_fonts='fonts-noto-cjk | fonts-wqy-zenhei | fonts-wqy-microhei'
[[ ", $depends," == *", $cjk_fonts,"* ]] || fail "jilanzhou does not depend on a Chinese font ($cjk_fonts): $depends"
tools_depends=$(dpkg-deb -f "$tools_deb" Depends)
[[ ", $tools_depends," == *", jilanzhou (= $version),"* ]] ||
  fail "jilanzhou-tools does not depend on this jilanzhou: $tools_depends"
[[ $(dpkg-deb -f "$client_deb" Description | wc -l) -ge 4 ]] || fail "jilanzhou has no long description"
[[ $(dpkg-deb -f "$tools_deb" Description | wc -l) -ge 4 ]] || fail "jilanzhou-tools has no long description"
# The packages run no script: no ldconfig for modules that ldconfig never reads.
for deb in "$client_deb" "$tools_deb"; do
  scripts=$(dpkg-deb -I "$deb" | grep -oE '\b(preinst|postinst|prerm|postrm|triggers)\b' || true)
  [[ -z "$scripts" ]] || fail "$deb has maintainer scripts or triggers: $scripts"
  [[ $(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/"$(dpkg-deb -f "$deb" Package)"/changelog.gz |
       gzip -dc | head -n 1) == "jilanzhou ($version) "* ]] || fail "$deb's changelog does not start with version $version"
done
# lintian: no error and no warning (its notes for information are shown).
if ! lintian_out=$(timeout 600 lintian --fail-on error,warning "$client_deb" "$tools_deb" 2>&1); then
  fail "lintian: $lintian_out"
fi
[[ -z "$lintian_out" ]] || printf '%s\n' "$lintian_out" | grep -v 'root privileges' || true
unpacked=$work/unpacked
dpkg-deb -x "$client_deb" "$unpacked"
dpkg-deb -x "$tools_deb" "$unpacked"
check_hardening "$unpacked"

echo "== both packages installed with dpkg into a root of their own"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root's own database knows none of the libraries, which the machine has.
dpkg_root=(dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --log=/dev/null)
# dpkg lists each library it was told to ignore: shown only when it fails.
timeout 120 "${dpkg_root[@]}" -i "$client_deb" "$tools_deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
check_layout "$root/usr"
run_client "$root/usr/bin/jilanzhou" deb
# The program, the package and its changelog name one version.
said=$(timeout 30 "$root/usr/bin/jilanzhou" --version) || fail "jilanzhou --version failed: $said"
[[ "$said" == "jilanzhou $version" ]] || fail "jilanzhou --version says \"$said\", the package is $version"
run_backoffice "$root/usr/bin/jilanzhou-backoffice"
run_probe "$root/usr/bin/jilanzhou-pageprobe"
timeout 120 "${dpkg_root[@]}" --purge jilanzhou-tools jilanzhou >"$work/dpkg.log" 2>&1 || fail "dpkg --purge: $(cat "$work/dpkg.log")"
for file in bin/jilanzhou bin/jilanzhou-backoffice lib/jlz-web-extensions lib/jilanzhou; do
  [[ ! -e "$root/usr/$file" && ! -L "$root/usr/$file" ]] || fail "purging the packages left $file"
done
echo "install_test: passed"
