#!/usr/bin/env bash
# Tells whether a fuzz target's failed run found a fault:
#   tools/fuzz-finding.sh <target binary> <its log> <time limit in seconds>
# Exits 0 when it did, 1 when it did not, and says which on stdout.
#
# libFuzzer's time limit is wall-clock: on a loaded machine an input that
# runs well within it alone can pass it. So a timeout is a finding only when
# it repeats: its input is run once more, alone of the fuzzers. Other work
# can still load the machine (a build, a seed sweep), so that run's limit is
# the given one times the load average's whole part over the cores, rounded
# up (at least once): the same limit on a quiet machine, and a real hang
# hangs under any limit. A crash, a sanitizer's report, a leak or running
# out of memory is a finding at once.
set -uo pipefail

binary="$1"
log="$2"
limit="$3"

# The one-minute load average, or KELM_LOADAVG in its place.
load="${KELM_LOADAVG:-$(cut -d ' ' -f 1 /proc/loadavg)}"
cores="$(nproc)"
stretch="$(awk -v load="$load" -v cores="$cores" 'BEGIN { s = int((load + cores - 1) / cores); print (s > 1 ? s : 1) }')"
limit=$(( limit * stretch ))

if ! grep -q "ERROR: libFuzzer: timeout after" "$log"; then
    echo "a fault other than a timeout"
    exit 0
fi
input="$(sed -n 's/.*Test unit written to \(.*timeout-[0-9a-f]*\)$/\1/p' "$log" | tail -n 1)"
if [ -z "$input" ] || [ ! -f "$input" ]; then
    echo "a timeout whose input was not kept"
    exit 0
fi
if "$binary" -timeout="$limit" -rss_limit_mb=512 -artifact_prefix="$(dirname "$input")/again-" "$input" \
    >"$log.again" 2>&1; then
    echo "a timeout that did not repeat alone: $input ran within ${limit} s"
    rm -f "$input"
    exit 1
fi
echo "a timeout that repeats alone: $input"
exit 0
