#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   1. the format of every source (.clang-format); the program's own code
#      cross-compiled for 32-bit Windows (MinGW), and a check that it
#      includes only the seams and the standard library;
#   2. the tests that need no display, under AddressSanitizer and UBSan;
#   3. the fuzz targets (clang's libFuzzer), each for a few seconds from
#      its seed corpus;
#   4. the whole build, clang-tidy over src/, and every test, those with
#      windows under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/setup.sh

echo "== format, and the portable code: include check and MinGW cross-compile"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
bash scripts/check-includes.sh
cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DJLZ_PORTABLE_ONLY=ON >/dev/null
cmake --build build-mingw -j"$jobs"

echo "== tests without a display, under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DJLZ_HOST=none -DJLZ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan -L nodisplay --output-on-failure -j"$jobs"

echo "== fuzzing: every parser of outside bytes for a bounded time"
bash scripts/fuzz.sh 5

echo "== every test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

echo "== clang-tidy (.clang-tidy) over src/"
# Clang knows no GBK execution charset; the analysis does not need it.
mkdir -p build-tidy
sed 's/-fexec-charset=GBK//g' build/compile_commands.json > build-tidy/compile_commands.json
git ls-files 'src/*.cpp' | xargs -P"$jobs" -n4 clang-tidy -p build-tidy --quiet --warnings-as-errors='*' 2>/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure
