#!/usr/bin/env bash
# man_render.sh PAGE...: renders each manual page as man(1) shows it, with
# groff's warnings on; fails on any warning or error.
set -u
status=0
for page in "$@"; do
    err=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    rc=$?
    if [ $rc -ne 0 ] || [ -n "$err" ]; then
        echo "$(basename "$page"): $err" >&2
        status=1
    fi
done
exit $status
