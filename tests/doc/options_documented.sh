#!/usr/bin/env bash
# options_documented.sh ZOVDQ COMPLETION ZOVDQ_MAN [TOOL TOOL_MAN [completion=FILE]]...:
# every subcommand and option that the tools' --help lists is offered by the
# bash completion of zovdq and described in the tools' manual pages (the
# program tarnel's among them), so that neither falls behind the command
# lines.
set -euo pipefail
zovdq=$1 completion=$2 zovdq_man=$3
shift 3
status=0

# The long options of a --help text, sorted.
options_of() { sed -n '/^Options:/,/^$/p' | grep -oE -- '--[a-z][a-z-]*' | sort -u; }
# The options of one dash that begin the lines of a --help text's Options.
short_options_of() { sed -n '/^Options:/,/^$/p' | grep -oE -- '^ +-[a-z][a-z]*' | tr -d ' ' | sort -u; }

# What the completion offers for a command line that ends in the word $2.
completed() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$0"
        COMP_WORDS=($1 "$2"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
        _zovdq; printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$1" "$2" | sort -u
}

documented() { # page word
    grep -qF -- "$(printf '%s' "$2" | sed 's/-/\\-/g')" "$1"
}

subcommands=$("$zovdq" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && /^  [a-z]/ {print $1}' | sort -u)
if [ "$(completed zovdq '')" != "$subcommands" ]; then
    echo "zovdq completion offers: $(completed zovdq '' | tr '\n' ' ') --help lists: $subcommands" >&2
    status=1
fi
for sub in "" $subcommands; do
    want=$("$zovdq" $sub --help | options_of)
    got=$(completed "zovdq $sub${sub:+ SYSA Q}" --)
    if [ "$want" != "$got" ]; then
        echo "zovdq $sub: completion offers $(echo $got), --help lists $(echo $want)" >&2
        status=1
    fi
    for word in $sub $want; do
        documented "$zovdq_man" "$word" || { echo "zovdq.1 lacks $sub $word" >&2; status=1; }
    done
done
while [ $# -ge 2 ]; do
    tool=$1 page=$2
    shift 2
    want=$("$tool" --help | options_of)
    for word in $want $("$tool" --help | short_options_of); do
        documented "$page" "$word" || { echo "$(basename "$page") lacks $word" >&2; status=1; }
    done
    # completion=FILE after a pair: the tool's own bash completion offers them all.
    if [ $# -ge 1 ] && [ "${1#completion=}" != "$1" ]; then
        file=${1#completion=} name=$(basename "$tool")
        shift
        got=$(bash -c '
            source /usr/share/bash-completion/bash_completion
            source "$0"
            COMP_WORDS=("$1" --); COMP_CWORD=1; COMP_LINE="$1 --"; COMP_POINT=${#COMP_LINE}
            "_${1//-/_}"; printf "%s\n" "${COMPREPLY[@]}"' "$file" "$name" | sort -u)
        if [ "$want" != "$got" ]; then
            echo "$name: completion offers $(echo $got), --help lists $(echo $want)" >&2
            status=1
        fi
    fi
done
exit $status
