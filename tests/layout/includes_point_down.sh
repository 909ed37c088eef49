#!/usr/bin/env bash
# includes_point_down.sh ROOT: every include of a project header in the app
# folders names its own folder or one below it, so that the folders stay
# layers and the build needs no folder before the ones it includes:
#
#   shell/                  the top: start-up, the window, the dispatch
#   batch/                  batch runs, the record file, the file dialogs
#   requests/               the data queue requests (calls dde/ for codes 26 to 33)
#   dde/                    the DDE conversation
#   buffers/                the five data buffers
#   state/                  the request state, the command table
#   resources/              the menu, the templates, the ids
#
# Beside them every app folder may include platform/ (the layer) and zovdq/
# (the library), and the generated tarnel_version.h. A lower folder that
# must tell a higher one something takes a callback from it.
set -euo pipefail
root=$1

# The folders each app folder may include besides its own.
declare -A below=(
    [shell]="batch requests dde buffers state resources"
    [batch]="requests dde buffers state resources"
    [requests]="dde buffers state resources"
    [dde]="buffers state resources"
    [buffers]="state resources"
    [state]="resources"
    [resources]=""
)

status=0
for folder in "${!below[@]}"; do
    allowed=" $folder ${below[$folder]} platform zovdq "
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/^[^"]*#include "([^"]+)".*/\1/' <<<"${line#*:}")
        case $target in
        tarnel_version.h) continue ;;
        */*) ;;
        *)
            echo "$file: #include \"$target\" names no folder" >&2
            status=1
            continue
            ;;
        esac
        top=${target%%/*}
        if [[ $allowed != *" $top "* ]]; then
            echo "$file: #include \"$target\" points up from $folder/ to $top/" >&2
            status=1
        fi
    done < <(cd "$root" && grep -RHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
        --include='*.h' --include='*.cpp' --include='*.def' "$folder" || true)
done
exit $status
