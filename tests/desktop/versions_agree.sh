#!/usr/bin/env bash
# versions_agree.sh VERSION CHANGELOG METAINFO: the Debian changelog's
# version and the newest release of the AppStream description are the
# project's version, which --version prints.
set -euo pipefail
version=$1 changelog=$2 metainfo=$3
deb=$(dpkg-parsechangelog -l "$changelog" -S Version)
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
status=0
[ "$deb" = "$version" ] || { echo "debian/changelog: $deb, the project: $version" >&2; status=1; }
[ "$release" = "$version" ] || { echo "metainfo release: $release, the project: $version" >&2; status=1; }
exit $status
