#!/usr/bin/env bash
# quiet_pass.sh COMMAND ARGS...: runs a validator and passes only when it
# succeeds and says nothing (a hint or a warning fails the test too).
out=$("$@" 2>&1)
rc=$?
[ -n "$out" ] && printf '%s\n' "$out"
[ $rc -eq 0 ] && [ -z "$out" ]
