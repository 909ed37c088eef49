#!/usr/bin/env bash
# examples_run.sh TARNEL_BATCH EXAMPLE...: runs each example batch file
# twice, as it stands, against a fresh embedded host; every request must
# return 0 and leave nothing behind that stops the second run.
set -euo pipefail
batch=$1
shift
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
for example in "$@"; do
    name=$(basename "$example" .bat)
    for run in 1 2; do
        log=$home/$name.$run.log
        "$batch" "$example" "$log" >"$home/out" || { cat "$home/out"; exit 1; }
        if grep -q '^\[' "$home/out"; then
            echo "$name: the run showed a message box:" >&2
            cat "$home/out" >&2
            exit 1
        fi
        results=$(grep -ac '^RC = ' "$log" || true)
        failed=$(grep -a '^RC = ' "$log" | grep -av '^RC = 0 ' || true)
        if [ "$results" -eq 0 ] || [ -n "$failed" ]; then
            echo "$name (run $run): $results results, failed: $failed" >&2
            exit 1
        fi
    done
    echo "$name: $results requests, all RC = 0"
done
