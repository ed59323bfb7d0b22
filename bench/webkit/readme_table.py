#!/usr/bin/env python3
"""The README's table from webkit_bench's JSON output: medians of each
workload, idle and loaded, the page object's walk beside the call-by-call
routes of the same run and, for the catalogue, one batched evaluate of the
same walk written by hand.

    xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/webkit_bench \
        --benchmark_report_aggregates_only=true \
        --benchmark_out=bench.json --benchmark_out_format=json
    python3 bench/webkit/readme_table.py bench.json
"""
import json
import re
import sys

UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def medians(path):
    found = {}
    with open(path, encoding="utf-8") as f:
        for run in json.load(f)["benchmarks"]:
            if run.get("aggregate_name") != "median":
                continue
            name = re.sub(r"/(repeats|iterations):\d+", "", run["run_name"])
            found[name] = run["real_time"] * UNITS[run["time_unit"]]
    return found


def shown(ms):
    if ms is None:
        return "–"
    if ms < 1:
        return f"{ms * 1000:.0f} µs"
    if ms < 100:
        return f"{ms:.1f} ms"
    return f"{ms:,.0f} ms"


def ratio(base, ms):
    return f" ({base / ms:.0f}x)" if base and ms else ""


def main():
    m = medians(sys.argv[1])
    rows = [
        ("late-bound read", "LateBoundRead/{route}/loaded:{load}", {"walk": "bridge"}),
        ("catalogue of 100", "Catalogue/{route}/n:100/loaded:{load}", {}),
        ("catalogue of 1,000", "Catalogue/{route}/n:1000/loaded:{load}", {}),
        ("catalogue of 5,000", "Catalogue/{route}/n:5000/loaded:{load}", {}),
        ("find by name among 1,000", "FindByName/{route}/n:1000/loaded:{load}", {}),
        ("login (fill, submit, title)", "Login/{route}/loaded:{load}", {}),
    ]
    columns = ["walk", "call by call", "evaluate per call", "one batched evaluate"]
    print("| workload | " + " | ".join(f"{state}: {c}" for state in ("idle", "loaded") for c in columns) + " |")
    print("|---|" + "---|" * 2 * len(columns))
    for label, pattern, names in rows:
        cells = []
        for load in (0, 1):
            def get(route):
                return m.get(pattern.format(route=names.get(route, route), load=load))
            walk, by_call, evaluate = get("walk"), get("call_by_call"), get("evaluate_baseline")
            batched = get("batched_evaluate")
            # The batched evaluate is the floor: how many times it the walk costs.
            floor = f" (walk {walk / batched:.1f}x)" if walk and batched else ""
            cells += [shown(walk) + ratio(evaluate, walk), shown(by_call), shown(evaluate), shown(batched) + floor]
        print(f"| {label} | " + " | ".join(cells) + " |")

    # The paths a user takes, by pageprobe's own lines, beside the page's own
    # script doing the same walk on the same page in the same run.
    paths = [
        ("catalogue of 1,000 (`CatalogueElements`)", "catalogue"),
        ("attach to a page of 1,000 (`attach`)", "attach"),
        ("find among 1,000 text inputs (`FindTextInput`)", "find"),
        ("row shape of a table of 200 rows (`GetTableRowShape`)", "table_row_shape"),
    ]
    print()
    print("| path | idle: probe | idle: page's script | idle: ratio | loaded: probe | loaded: page's script | loaded: ratio |")
    print("|---|---|---|---|---|---|---|")
    for label, name in paths:
        cells = []
        for load in (0, 1):
            probe = m.get(f"UserPathRun/{name}_probe/loaded:{load}")
            script = m.get(f"UserPathRun/{name}_page_script/loaded:{load}")
            cells += [shown(probe), shown(script), f"{probe / script:.1f}x" if probe and script else "–"]
        print(f"| {label} | " + " | ".join(cells) + " |")
    client = [shown(m.get(f"Login/as_the_client/loaded:{load}")) for load in (0, 1)]
    print(f"| login as the client (attach, fill, submit, title) | {client[0]} | – | – | {client[1]} | – | – |")


if __name__ == "__main__":
    main()
