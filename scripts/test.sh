#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   1. the format of every source (.clang-format), and the direction of the
#      includes under src/;
#   2. the tests that need no display, under AddressSanitizer and UBSan;
#   3. the fuzz targets (clang's libFuzzer), each for a few seconds from
#      its seed corpus;
#   4. the whole Linux build, the Windows client for 32 and 64 bits (MinGW),
#      clang-tidy over src/, and every test: those with windows under Xvfb,
#      and the 64-bit Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/setup.sh

echo "== format, and the include matrix"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
bash scripts/check-includes.sh

echo "== tests without a display, under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DJLZ_HOST=none -DJLZ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan -L nodisplay --output-on-failure -j"$jobs"

echo "== fuzzing: every parser of outside bytes for a bounded time"
bash scripts/fuzz.sh 5

echo "== every test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJLZ_WIN64_BUILD="$PWD/build-win64" >/dev/null
cmake --build build -j"$jobs"

echo "== the Windows client: 32-bit (the original platform) and 64-bit (what Wine runs here)"
for build in i686:build-win32 x86_64:build-win64; do
  cmake -S . -B "${build#*:}" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-${build%%:*}.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DJLZ_RESGEN="$PWD/build/bin/resgen" >/dev/null
  cmake --build "${build#*:}" -j"$jobs"
done
echo "== the Windows download: zip and installer for each (the Wine tests install the 64-bit one)"
bash scripts/package-windows.sh

echo "== clang-tidy (.clang-tidy) over src/"
# Clang knows no GBK execution charset; the analysis does not need it.
mkdir -p build-tidy
sed 's/-fexec-charset=GBK//g' build/compile_commands.json > build-tidy/compile_commands.json
git ls-files 'src/*.cpp' ':!src/platform/win32' ':!src/client/win32_host_factory.cpp' ':!src/skin_library/win32' |
  xargs -P"$jobs" -n4 clang-tidy -p build-tidy --quiet --warnings-as-errors='*' 2>/dev/null
# The Windows host and the skin library's Windows half against MinGW's
# headers and C++ library.
mkdir -p build-tidy-win64
sed 's/-fexec-charset=GBK//g' build-win64/compile_commands.json > build-tidy-win64/compile_commands.json
mingw=(--extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++)
for dir in /usr/lib/gcc/x86_64-w64-mingw32/*-win32/include/c++{,/x86_64-w64-mingw32} /usr/x86_64-w64-mingw32/include; do
  mingw+=(--extra-arg=-isystem"$dir")
done
git ls-files 'src/platform/win32/*.cpp' 'src/client/win32_host_factory.cpp' 'src/skin_library/win32/*.cpp' |
  xargs -P"$jobs" -n4 clang-tidy -p build-tidy-win64 --quiet --warnings-as-errors='*' "${mingw[@]}" 2>/dev/null
# The tests without a display run side by side, as under the sanitizers;
# those with windows one at a time, since they share one screen and its
# keyboard focus. -noreset: the server stays as it is when a test's last
# window closes, and does not reset while the next test's client connects.
# The server's own messages (a refused client among them) are kept, and shown
# when a test fails.
status=0
ctest --test-dir build -L nodisplay --output-on-failure -j"$jobs" || status=$?
cp build/Testing/Temporary/LastTest.log build/nodisplay-tests.log
xvfb-run -a -e build/xvfb-messages.log -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build -LE nodisplay --output-on-failure || status=$?
echo "== the conformance table on each host: cases run and passed, and every case a host cannot run"
grep -hE '^(conformance on|not run on) ' build/nodisplay-tests.log build/Testing/Temporary/LastTest.log ||
  echo "no conformance summary"
if ((status)); then
  echo "== the X server's own messages"
  cat build/xvfb-messages.log
  exit 1
fi
