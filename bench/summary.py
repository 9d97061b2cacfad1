#!/usr/bin/env python3
"""Turns the benchmark results of one run into the table of measures against their goals.

usage: summary.py GOALS_TSV RESULT...

A RESULT is either the JSON output of a Google Benchmark program (--benchmark_format=json) or a
tab-separated file of whole-process measures ("slug<TAB>ours<TAB>baseline", already in the
measure's unit). In the JSON, a measure is the pair of benchmarks "<slug>/ours" and
"<slug>/baseline"; their wall time per iteration (the median when the benchmark repeats) is
taken. Prints one tab-separated line per line of GOALS_TSV:

    measure  ours  baseline  ratio  goal  unit

and a seventh field "over goal" (or "missing") on the lines that do not meet their goal. The
goal is the highest ratio allowed, "& <=N" adds an absolute ceiling of N in the unit, and "+N"
(a measure without ratio goal) allows at most N above the baseline. Exits 0 either way.
"""
import json
import statistics
import sys

TO_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def read_goals(path):
    goals = []
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if line.strip()]
    for line in lines[1:]:
        slug, measure, ratio, cap, unit = line.split("\t")
        goals.append({"slug": slug, "measure": measure, "ratio": ratio, "cap": cap, "unit": unit})
    return goals


def measure_name(name):
    """"<slug>/ours" of a run name that may carry options after it ("/iterations:1/real_time")."""
    parts = name.split("/")
    for i, part in enumerate(parts):
        if part in ("ours", "baseline"):
            return "/".join(parts[: i + 1])
    return name


def read_json(path, times):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # A program none of whose benchmarks is a measure of the table writes nothing.
    if not text.strip():
        return
    # A program that crashed part way leaves no JSON: its measures are reported missing.
    try:
        data = json.loads(text)
    except json.JSONDecodeError:
        print(f"summary: {path} is not complete JSON; its measures are missing", file=sys.stderr)
        return
    runs = {}
    medians = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        name = measure_name(b.get("run_name", b["name"]))
        seconds = b["real_time"] * TO_SECONDS[b.get("time_unit", "ns")]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = seconds
        else:
            runs.setdefault(name, []).append(seconds)
    for name, values in runs.items():
        times[name] = medians.get(name, statistics.median(values))
    for name, value in medians.items():
        times[name] = value


def read_tsv(path, values):
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3:
                try:
                    values[fields[0]] = (float(fields[1]), float(fields[2]))
                except ValueError:
                    pass


def number(value):
    if value >= 100:
        return f"{value:.0f}"
    if value >= 10:
        return f"{value:.1f}"
    return f"{value:.3g}"


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    goals = read_goals(argv[1])
    times = {}
    process = {}
    for path in argv[2:]:
        if path.endswith(".json"):
            read_json(path, times)
        else:
            read_tsv(path, process)

    print("measure\tours\tbaseline\tratio\tgoal\tunit")
    for goal in goals:
        slug, unit = goal["slug"], goal["unit"]
        if slug in process:
            ours, baseline = process[slug]
        elif f"{slug}/ours" in times and f"{slug}/baseline" in times:
            scale = TO_SECONDS.get(unit)
            if scale is None:
                ours = baseline = None
            else:
                ours = times[f"{slug}/ours"] / scale
                baseline = times[f"{slug}/baseline"] / scale
        else:
            ours = baseline = None
        goal_text = goal["ratio"]
        if goal["cap"].startswith("+"):
            goal_text = goal["cap"] if goal["ratio"] == "-" else f"{goal_text} & {goal['cap']}"
        elif goal["cap"] != "-":
            goal_text = f"{goal_text} & <={goal['cap']}"
        if ours is None:
            print(f"{goal['measure']}\t-\t-\t-\t{goal_text}\t{unit}\tmissing")
            continue
        ratio = ours / baseline if baseline > 0 else float("inf")
        over = False
        if goal["ratio"] != "-" and ratio > float(goal["ratio"]):
            over = True
        if goal["cap"].startswith("+"):
            over = over or ours - baseline > float(goal["cap"][1:])
        elif goal["cap"] != "-":
            over = over or ours > float(goal["cap"])
        line = f"{goal['measure']}\t{number(ours)}\t{number(baseline)}\t{ratio:.2f}\t{goal_text}\t{unit}"
        print(line + ("\tover goal" if over else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
