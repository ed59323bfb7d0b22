#!/usr/bin/env bash
# Produces the reliability table of the README: each fault a hostile server,
# page or local user can cause, the bound the client holds it to and the
# figure measured now, from the end-to-end tests that provoke it (each
# records its row); the inputs the fuzz targets ran and their crashes; and a
# soak of logins and console navigations with the client's memory, its
# browsers' memory and its open descriptors. Writes build/reliability/table.md
# and prints it.
#   bash scripts/reliability.sh
# Sizes, in the environment: JLZ_FUZZ_SECONDS (each fuzz target, default 60),
# JLZ_SOAK_LOGINS (default 200), JLZ_SOAK_NAVIGATIONS (default 1000).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
out=build/reliability
display=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target e2e_client_test e2e_reliability_test e2e_soak skin_library_test >/dev/null
cmake --build build -j"$jobs" --target backoffice_test >/dev/null
cmake --build build -j"$jobs" --target common_test e2e_desktop_test gtk_loop_test gtk_program_windows_test \
  webkit_desktop_browsing_test webkit_bridge_test pageprobe_test >/dev/null
rm -rf "$out" && mkdir -p "$out"

echo "reliability: faults, end to end" >&2
"${display[@]}" build/bin/e2e_reliability_test --gtest_output=json:"$out/hostile.json" >"$out/hostile.log" 2>&1 || true
"${display[@]}" build/bin/e2e_client_test --gtest_filter='Faults/*:SlowRegistration.*' \
  --gtest_output=json:"$out/server.json" >"$out/server.log" 2>&1 || true
"${display[@]}" build/bin/skin_library_test --gtest_output=json:"$out/skin.json" >"$out/skin.log" 2>&1 || true
"${display[@]}" build/bin/e2e_desktop_test --gtest_filter='Desktop.AStartAsks*' \
  --gtest_output=json:"$out/desktop.json" >"$out/desktop.log" 2>&1 || true
# The host's and the browsers' own tests, for faults that need no whole client.
build/bin/common_test --gtest_filter='AddressForDesktop.*:WithoutQueries.*' \
  --gtest_output=json:"$out/addresses.json" >"$out/addresses.log" 2>&1 || true
"${display[@]}" build/bin/gtk_loop_test --gtest_filter='LoopTest.ALongAddress*' \
  --gtest_output=json:"$out/loop.json" >"$out/loop.log" 2>&1 || true
"${display[@]}" build/bin/gtk_program_windows_test --gtest_filter='ProgramWindows.AKeptSize*' \
  --gtest_output=json:"$out/windows.json" >"$out/windows.log" 2>&1 || true
"${display[@]}" build/bin/webkit_desktop_browsing_test \
  --gtest_filter='DesktopBrowsing.TheSaveDialog*:DesktopBrowsing.ABrowserNoOneSees*:DesktopBrowsing.NewWindowLinks*' \
  --gtest_output=json:"$out/browsing.json" >"$out/browsing.log" 2>&1 || true
"${display[@]}" build/bin/webkit_bridge_test --gtest_filter='BridgeTest.AfterAFewDialogs*' \
  --gtest_output=json:"$out/dialogs.json" >"$out/dialogs.log" 2>&1 || true
"${display[@]}" build/bin/pageprobe_test --gtest_filter='ProbeTest.ALineThatIsNoText*:ProbeTest.AttachAnswersFalse*' \
  --gtest_output=json:"$out/probe.json" >"$out/probe.log" 2>&1 || true
build/bin/backoffice_test \
  --gtest_filter='DataFile*:RequestLimits.*:SessionFlood.*:SiteTest.ASearchKeyword*:LoginTest.TheLoginAnswer*' \
  --gtest_output=json:"$out/simulator.json" >"$out/simulator.log" 2>&1 || true

echo "reliability: fuzzing" >&2
bash scripts/fuzz.sh "${JLZ_FUZZ_SECONDS:-60}" >"$out/fuzz.log" 2>&1 || true

echo "reliability: soak" >&2
JLZ_SOAK_LOGINS=${JLZ_SOAK_LOGINS:-200} JLZ_SOAK_NAVIGATIONS=${JLZ_SOAK_NAVIGATIONS:-1000} \
  "${display[@]}" build/bin/e2e_soak --gtest_output=json:"$out/soak.json" >"$out/soak.log" 2>&1 || true

python3 - "$out" <<'PY' | tee "$out/table.md"
import json, pathlib, re, sys
out = pathlib.Path(sys.argv[1])

def text(value):
    # GoogleTest writes each byte of a UTF-8 property as its own character.
    try:
        return value.encode("latin-1").decode("utf-8")
    except (UnicodeEncodeError, UnicodeDecodeError):
        return value

rows = []
for name in ["hostile", "server", "skin", "desktop", "addresses", "loop", "windows", "browsing", "dialogs", "probe", "simulator",
             "soak"]:
    path = out / f"{name}.json"
    if not path.exists():
        rows.append((f"({name} run missing)", "", "see " + str(out / f"{name}.log")))
        continue
    for suite in json.loads(path.read_text())["testsuites"]:
        for case in suite["testsuite"]:
            passed = not case.get("failures")
            for key in sorted(k for k in case if k.startswith("fault")):
                suffix = key[len("fault"):]
                measured = case.get("measured" + suffix, "")
                if not passed:
                    measured += " (TEST FAILED)"
                rows.append((text(case[key]), text(case.get("bound" + suffix, "")), text(measured)))
fuzz = (out / "fuzz.log").read_text() if (out / "fuzz.log").exists() else ""
total = re.search(r"fuzz: (\d+) inputs in all, no crash", fuzz)
per_target = "; ".join(re.findall(r"fuzz: (\w+: \d+ inputs), no crash", fuzz))
rows.append(("fuzzing: pictures (six decoders), skin files, GBK/UTF-8, bridge wire, probe lines, simulator forms, bridge answer frames and walk answers (64 MB memory limit)",
             "0 crashes",
             f"{int(total.group(1)):,} inputs, 0 crashes ({per_target})" if total else "a target crashed or did not run: see fuzz.log"))
print("| fault | bound held to | measured |")
print("|---|---|---|")
for fault, bound, measured in rows:
    print(f"| {fault} | {bound} | {measured} |")
PY
