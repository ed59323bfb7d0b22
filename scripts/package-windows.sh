#!/usr/bin/env bash
# Makes the Windows download of the client, for 32 and 64 bits: a zip of the
# stripped program, and an installer (NSIS) with a Start-menu entry and an
# uninstaller. Each goes into the Windows build's dist/ folder:
#   build-win32/dist/jilanzhou-VERSION-win32.zip, jilanzhou-VERSION-win32-setup.exe
#   build-win64/dist/jilanzhou-VERSION-win64.zip, jilanzhou-VERSION-win64-setup.exe
# The Windows builds are made first when they are missing (the test command
# has made them already); they take the resource generator of the Linux
# build in build/.
#   bash scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

for tool in makensis zip; do
  command -v "$tool" >/dev/null || { echo "package-windows: $tool is missing: run bash scripts/setup.sh" >&2; exit 1; }
done
if [[ ! -x build/bin/resgen ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$jobs" --target resgen
fi
version=$(sed -n 's/^project(jilanzhou VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

for target in i686:32 x86_64:64; do
  cpu=${target%%:*}
  triplet=$cpu-w64-mingw32
  bits=${target#*:}
  build=build-win$bits
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$cpu.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DJLZ_RESGEN="$PWD/build/bin/resgen" >/dev/null
  cmake --build "$build" -j"$jobs" --target jilanzhou
  dist=$build/dist
  rm -rf "$dist" && mkdir -p "$dist/jilanzhou"
  "$triplet-strip" -o "$dist/jilanzhou/jilanzhou.exe" "$build/bin/jilanzhou.exe"
  name=jilanzhou-$version-win$bits
  (cd "$dist" && zip -q -9 -X -r "$name.zip" jilanzhou)
  makensis -V2 -DBITS="$bits" -DVERSION="$version" -DPROGRAM="$PWD/$dist/jilanzhou/jilanzhou.exe" \
    -DICON="$PWD/$build/src/resources/jilanzhou.ico" -DOUTFILE="$PWD/$dist/$name-setup.exe" \
    src/client/windows/installer.nsi
  echo "package-windows: $dist/$name.zip and $dist/$name-setup.exe"
done
