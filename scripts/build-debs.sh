#!/usr/bin/env bash
# build-debs.sh: builds Tarnel's Debian packages from a clean copy of the
# checkout and checks them with lintian.
#   scripts/build-debs.sh [OUTDIR]      (default: dist/)
# OUTDIR receives tarnel, libzovdqw1, libzovdqw1-postgresql and libzovdqw-dev
# as .deb files and lintian's report (lintian.txt). Exits non-zero when the
# build fails or lintian reports an error. Build folders and other untracked leftovers of
# the checkout never reach the packages: only what git tracks (or would
# track) is copied.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tarnel-$version
mkdir "$tree"

# The files of a checkout: tracked ones and new ones not ignored; without
# git, everything but build trees and earlier packages.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf -) | tar -xf - -C "$tree"
else
    (cd "$src" && tar --exclude='./build*' --exclude=./dist --exclude=./.git -cf - .) |
        tar -xf - -C "$tree"
fi

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs nocheck noddebs" \
    dpkg-buildpackage -b -us -uc --no-sign >"$work/build.log" 2>&1) || {
    tail -n 60 "$work/build.log" >&2
    echo "build-debs: dpkg-buildpackage failed" >&2
    exit 1
}

rm -f "$out"/*.deb
cp "$work"/*.deb "$out"/
changes=$(ls "$work"/*.changes)
status=0
lintian --fail-on error --tag-display-limit 0 "$changes" >"$out/lintian.txt" 2>&1 || status=$?
cat "$out/lintian.txt"
ls "$out"/*.deb
exit $status
