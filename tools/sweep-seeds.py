#!/usr/bin/env python3
"""Plays whole-game runs over many seeds of the town's random draws.

    tools/sweep-seeds.py [--build build-test] [--seeds 20] [--base N] [--jobs 8]
                         [--exclude REGEX] [--keep DIR] REGEX

Every CTest entry labelled `game` whose name matches REGEX (and not the
`--exclude` one) is run once for each seed, with KELM_SEED set, as CTest runs it (its command, working folder
and environment). The seeds are spread over the whole range of 0 to
4294967295, a step of the golden ratio apart from `--base` (drawn from the
clock unless given, and printed, so `--base` plays the same sweep again):
neighbouring seeds fill the random table with nearly the same first draws,
so runs seeded from the clock a little apart meet nearly the same town.

Each failure's output is kept in DIR (default: sweep-<base>/ in the build
folder) and listed with the line that replays it. Exits non-zero when any
run failed. Needs the test build (./test.sh makes it).
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import time

GOLDEN_STEP = 0x9E3779B9
SEED_RANGE = 1 << 32


def game_entries(build, regex, exclude):
    command = ["ctest", "--show-only=json-v1", "-L", "^game$", "-R", regex]
    if exclude:
        command += ["-E", exclude]
    listing = subprocess.run(
        command, cwd=build, check=True, capture_output=True, text=True).stdout
    entries = []
    for test in json.loads(listing).get("tests", []):
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = dict(v.split("=", 1) for v in properties.get("ENVIRONMENT", []))
        entries.append({
            "name": test["name"],
            "command": test["command"],
            "cwd": properties.get("WORKING_DIRECTORY", build),
            "environment": environment,
        })
    return entries


def spread_seeds(base, count):
    return [(base + i * GOLDEN_STEP) % SEED_RANGE for i in range(count)]


def play(entry, seed, timeout):
    environment = dict(os.environ)
    environment.update({
        "SDL_VIDEODRIVER": "offscreen",
        "ALSOFT_DRIVERS": "null",
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    })
    environment.update(entry["environment"])
    environment["KELM_SEED"] = str(seed)
    started = time.monotonic()
    try:
        done = subprocess.run(entry["command"], cwd=entry["cwd"], env=environment,
                              capture_output=True, text=True, errors="replace", timeout=timeout)
        passed = done.returncode == 0
        output = done.stdout + done.stderr
    except subprocess.TimeoutExpired as expired:
        passed = False
        output = "timed out after %d s\n%s" % (timeout, expired.stdout or "")
    return entry["name"], seed, passed, time.monotonic() - started, output


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("regex", help="the CTest entries to sweep, as ctest -R takes them")
    parser.add_argument("--build", default="build-test")
    parser.add_argument("--seeds", type=int, default=20)
    parser.add_argument("--base", type=int, default=None)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=int, default=600)
    parser.add_argument("--exclude", default=None)
    parser.add_argument("--keep", default=None)
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    base = args.base if args.base is not None else int(time.time() * 1000) % SEED_RANGE
    entries = game_entries(build, args.regex, args.exclude)
    if not entries:
        sys.exit("No whole-game run in %s matches %r" % (build, args.regex))
    seeds = spread_seeds(base, args.seeds)
    keep = args.keep or os.path.join(build, "sweep-%d" % base)
    print("Sweeping %d runs over %d seeds (--base %d), %d at a time" %
          (len(entries), len(seeds), base, args.jobs), flush=True)

    failures = {entry["name"]: [] for entry in entries}
    seconds = {entry["name"]: [] for entry in entries}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = [pool.submit(play, entry, seed, args.timeout) for seed in seeds for entry in entries]
        for finished in concurrent.futures.as_completed(runs):
            name, seed, passed, took, output = finished.result()
            seconds[name].append(took)
            if passed:
                continue
            failures[name].append(seed)
            os.makedirs(keep, exist_ok=True)
            with open(os.path.join(keep, "%s.%d.txt" % (name.replace("/", "_"), seed)), "w") as kept:
                kept.write(output)
            print("FAILED %s on seed %d" % (name, seed), flush=True)

    failed = 0
    for entry in entries:
        name = entry["name"]
        runs = seconds[name]
        print("%-100s %3d/%d passed, slowest %.0f s" %
              (name, len(runs) - len(failures[name]), len(runs), max(runs)))
        for seed in sorted(failures[name]):
            failed += 1
            print("    KELM_SEED=%d ctest -R '%s' --output-on-failure" % (seed, name))
    if failed:
        print("%d runs failed; their output is in %s" % (failed, keep))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
