#!/usr/bin/env python3
"""Rounds of db_bench, and the layer's ratios over them.

Runs build/release/bench/db_bench (or --bench PATH, any Google Benchmark
program) the given number of times, each run with every benchmark repeated
in random order, and prints each benchmark's median over the runs' medians
and, for each pair (the db_bench pairs the README reports, or those given
with --pair), the median and range of the runs' own ratios. Arguments after
-- go to the program as they are (--million, --benchmark_filter=...).

    bench/db_rounds.py [--rounds N] [--repetitions N] [--bench PATH] [--pair A B ...] [-- ARGS...]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def run_once(bench, repetitions, extra):
    out = subprocess.run(
        [bench, f"--benchmark_repetitions={repetitions}", "--benchmark_enable_random_interleaving=true",
         "--benchmark_format=json", *extra],
        check=True, stdout=subprocess.PIPE, text=True).stdout
    times, medians = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            # An engine that is not set up leaves its variants out; any
            # other error (a check that failed) ends the rounds.
            if "not set" in (b.get("error_message") or ""):
                continue
            sys.exit(f"{b['run_name']}: {b.get('error_message')}")
        if b.get("run_type") == "iteration":
            times.setdefault(b["run_name"], []).append(b["real_time"])
        elif b.get("aggregate_name") == "median":
            # A program that reports only aggregates gives its own median.
            medians[b["run_name"]] = b["real_time"]
    medians.update({name: statistics.median(v) for name, v in times.items()})
    return medians


def pairs(names):
    """(layer, other) pairs present in the runs, in the README's order."""
    for engine in ("0", "1"):
        for rows in ("10000", "1000000"):
            blocks = f"BM_RawOdbcBlocks_AllRows/{engine}/{rows}"
            for layer in ("BM_VBDbOper_AllRows", "BM_VBDbOper_AllRowsText", "BM_VBDbOper_AllRowsGrid"):
                yield f"{layer}/{engine}/{rows}", blocks
            typed = f"BM_VBDbOper_AllRows/{engine}/{rows}"
            yield typed, f"BM_RawOdbc_AllRows/{engine}/{rows}"
            yield typed, f"BM_QtSql_AllRows/{engine}/{rows}"
        yield f"BM_VBDbOper_KeyedRow/{engine}", f"BM_RawOdbc_KeyedRow/{engine}"
        yield f"BM_VBDbOper_KeyedRow/{engine}", f"BM_QtSql_KeyedRow/{engine}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--bench", default=os.path.join(HERE, "..", "build", "release", "bench", "db_bench"))
    parser.add_argument("--pair", nargs=2, action="append", metavar=("A", "B"),
                        help="report A / B (benchmark names as the program gives them)")
    parser.add_argument("extra", nargs="*")
    args = parser.parse_args()

    runs = []
    for r in range(args.rounds):
        runs.append(run_once(args.bench, args.repetitions, args.extra))
        print(f"round {r + 1} of {args.rounds} done", file=sys.stderr)

    names = sorted(set().union(*runs))
    for name in names:
        values = [run[name] for run in runs if name in run]
        print(f"{name:40s} {statistics.median(values):12.3f}  ({min(values):.3f}-{max(values):.3f})")
    print()
    for a, b in args.pair or pairs(names):
        ratios = [run[a] / run[b] for run in runs if a in run and b in run]
        if ratios:
            print(f"{a} / {b}: {statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})")


if __name__ == "__main__":
    main()
