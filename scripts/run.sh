#!/usr/bin/env bash
# Sets up the machine, builds the client and the back-office simulator, starts
# the simulator on 127.0.0.1:8700 and runs the client against it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target jilanzhou backoffice

for program in backoffice jilanzhou; do
  if [[ ! -x build/bin/$program ]]; then
    echo "run: build/bin/$program is not built yet: the $program part of the project has not landed." >&2
    echo "run: nothing was started." >&2
    exit 1
  fi
done

build/bin/backoffice --port 8700 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
# Wait (at most 5 s) until the simulator answers.
for _ in $(seq 50); do
  curl -s -o /dev/null http://127.0.0.1:8700/User_User/Admin_Login.asp && break
  sleep 0.1
done

if [[ -z "${DISPLAY:-}" ]]; then
  echo "run: no DISPLAY; starting the client under Xvfb (screenshot with: import -window root shot.png)" >&2
  xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/jilanzhou
else
  build/bin/jilanzhou
fi
