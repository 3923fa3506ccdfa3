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

Each failure is listed with a line that replays it, to be run from where
the sweep was, and its output is kept in DIR (default: sweep-<base>/ in the
build folder). A run whose only failed checks are ones that only the test's
own seed passes (they say so, OWN_SEED_TAG) is counted apart, with those
checks, and its output kept; it fails no sweep. Exits non-zero when any run
failed otherwise: another check, a crash, a sanitizer's report, a timeout.
Needs the test build (./test.sh makes it).
"""

import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree

GOLDEN_STEP = 0x9E3779B9
SEED_RANGE = 1 << 32
# The settings every run plays under, as ./test.sh gives them.
HEADLESS = {
    "SDL_VIDEODRIVER": "offscreen",
    "ALSOFT_DRIVERS": "null",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}
# What a whole-game test puts before the text of a check that only its own
# seed passes, while it plays another (tests/support/RandomDraws.cpp).
OWN_SEED_TAG = "[only its own seed gives this] "
# GoogleTest's exit status when a test failed.
GTEST_FAILED = 1
SANITIZER_REPORT = re.compile(r"^==\d+==\s*ERROR: \w*Sanitizer|^SUMMARY: \w*Sanitizer|: runtime error: ",
                              re.MULTILINE)
# How a run ended.
PASSED = "passed"
OWN_SEED_ONLY = "passed but for the checks only its own seed gives"
FAILED = "FAILED"
# The characters CTest's regular expressions give a meaning to.
CTEST_REGEX_SPECIAL = re.compile(r"([\\^$.|?*+()\[\]])")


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


def failure_messages(report):
    """The message of every failure in GoogleTest's XML report; None when
    there is no report to read (the run stopped before it was written)."""
    try:
        tree = xml.etree.ElementTree.parse(report)
    except (OSError, xml.etree.ElementTree.ParseError):
        return None
    return [failure.get("message", "") for failure in tree.iter("failure")]


def own_seed_check(message):
    """The text of the check a failure message names as one only the test's
    own seed passes; None when it names no such check."""
    _, tag, after = message.partition(OWN_SEED_TAG)
    if not tag:
        return None
    return after.split("\n", 1)[0].strip()


def judge(returncode, output, messages):
    """How a run ended, from its exit status, its output and its failure
    messages (None without a report); with the own-seed checks it missed."""
    if SANITIZER_REPORT.search(output):
        return FAILED, []
    if returncode == 0:
        return PASSED, []
    if returncode != GTEST_FAILED or not messages:
        return FAILED, []
    missed = [own_seed_check(message) for message in messages]
    if None in missed:
        return FAILED, []
    return OWN_SEED_ONLY, missed


def replay_line(build, name, seed):
    """A shell line that plays the CTest entry `name` on `seed` again, run
    from where `build` names the test build."""
    settings = dict(HEADLESS, KELM_SEED=str(seed))
    assignments = " ".join("%s=%s" % (key, shlex.quote(value)) for key, value in settings.items())
    only = "^%s$" % CTEST_REGEX_SPECIAL.sub(r"\\\1", name)
    return "(cd %s && %s ctest -R %s --output-on-failure)" % (shlex.quote(build), assignments, shlex.quote(only))


def play(entry, seed, timeout):
    environment = dict(os.environ)
    environment.update(HEADLESS)
    environment.update(entry["environment"])
    environment["KELM_SEED"] = str(seed)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="sweep-") as folder:
        report = os.path.join(folder, "report.xml")
        command = entry["command"] + ["--gtest_output=xml:" + report]
        try:
            done = subprocess.run(command, cwd=entry["cwd"], env=environment,
                                  capture_output=True, text=True, errors="replace", timeout=timeout)
        except subprocess.TimeoutExpired as expired:
            # What it wrote so far comes as bytes, whatever `text` asked.
            output = "".join(part.decode(errors="replace") if isinstance(part, bytes) else part
                             for part in (expired.stdout or "", expired.stderr or ""))
            return entry["name"], seed, FAILED, [], time.monotonic() - started, \
                "timed out after %d s\n%s" % (timeout, output)
        output = done.stdout + done.stderr
        result, missed = judge(done.returncode, output, failure_messages(report))
    return entry["name"], seed, result, missed, time.monotonic() - started, output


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
    own_seed_only = {entry["name"]: [] for entry in entries}
    missed_checks = {entry["name"]: collections.Counter() for entry in entries}
    seconds = {entry["name"]: [] for entry in entries}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = [pool.submit(play, entry, seed, args.timeout) for seed in seeds for entry in entries]
        for finished in concurrent.futures.as_completed(runs):
            name, seed, result, missed, took, output = finished.result()
            seconds[name].append(took)
            if result == PASSED:
                continue
            os.makedirs(keep, exist_ok=True)
            with open(os.path.join(keep, "%s.%d.txt" % (name.replace("/", "_"), seed)), "w") as kept:
                kept.write(output)
            if result == OWN_SEED_ONLY:
                own_seed_only[name].append(seed)
                missed_checks[name].update(missed)
                continue
            failures[name].append(seed)
            print("FAILED %s on seed %d" % (name, seed), flush=True)

    build_as_given = os.path.normpath(args.build)
    failed = sum(len(found) for found in failures.values())
    apart = sum(len(found) for found in own_seed_only.values())
    for entry in entries:
        name = entry["name"]
        runs = seconds[name]
        passed = len(runs) - len(failures[name]) - len(own_seed_only[name])
        print("%-100s %3d/%d passed, slowest %.0f s" % (name, passed, len(runs), max(runs)))
        if own_seed_only[name]:
            checks = ", ".join("%s: %d" % (check, count) for check, count in sorted(missed_checks[name].items()))
            print("    %s: %d (%s)" % (OWN_SEED_ONLY, len(own_seed_only[name]), checks))
        for seed in sorted(failures[name]):
            print("    %s on seed %d: %s" % (FAILED, seed, replay_line(build_as_given, name, seed)))
    if apart:
        print("%d runs %s; their output is in %s" % (apart, OWN_SEED_ONLY, keep))
    if failed:
        print("%d runs failed; their output is in %s" % (failed, keep))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
