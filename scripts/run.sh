#!/usr/bin/env bash
# Sets up what the demo needs, builds the client and the back-office
# simulator (no tests, no benchmarks), starts the simulator on
# 127.0.0.1:8700 and runs the client against it. With the port taken it
# says so and stops: the client would otherwise talk to whatever holds it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
port=8700
build=build-run

bash scripts/setup.sh run
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJLZ_BUILD_TESTS=OFF -DJLZ_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target jilanzhou backoffice

for program in backoffice jilanzhou; do
  if [[ ! -x $build/bin/$program ]]; then
    echo "run: $build/bin/$program is not built yet: the $program part of the project has not landed." >&2
    echo "run: nothing was started." >&2
    exit 1
  fi
done

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
refuse() {
  echo "run: 127.0.0.1:$port is taken by another program: $*" >&2
  echo "run: the client was not started; end that program and run again." >&2
  exit 1
}
if port_taken; then refuse "something already answers there"; fi

server_log=$(mktemp /tmp/jlz-run-backoffice.XXXXXX)
"$build/bin/backoffice" --port "$port" >"$server_log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$server_log"' EXIT
# The simulator prints its address once it listens. Wait for that (at most
# 5 s), and for it to be ours: if it ended, the port went to someone else.
for _ in $(seq 50); do
  grep -q "listening on http://127.0.0.1:$port/" "$server_log" && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$server" 2>/dev/null; then
  refuse "the simulator could not listen ($(tr '\n' ' ' <"$server_log"))"
fi
if ! grep -q "listening on http://127.0.0.1:$port/" "$server_log"; then
  echo "run: the simulator did not start listening within 5 s; the client was not started." >&2
  exit 1
fi
cat "$server_log"

if [[ -z "${DISPLAY:-}" ]]; then
  echo "run: no DISPLAY; starting the client under Xvfb (a screenshot: ImageMagick's import -window root shot.png)" >&2
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/jilanzhou"
else
  "$build/bin/jilanzhou"
fi
