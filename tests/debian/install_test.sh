#!/usr/bin/env bash
# install_test.sh: installs the packages that build-debs.sh made into an
# empty root (dpkg -x) and uses them from there as a user and as another
# program's developer would:
#   - every installed program (tarnel, zovdq, tarnel-batch and any later
#     tool) answers --version with the package's version
#   - tarnel-batch runs an installed example batch file against a fresh host
#   - a C program builds against the installed library through pkg-config,
#     and one through find_package(zovdqw); both run, as does the example
#     program of libzovdqw-dev; hosts.conf(5) is installed
#   - the desktop entry starts an installed program and names an installed icon
#   - the programs do not load libpq; the installed library finds its
#     PostgreSQL module, which reaches for the host a hosts file names
#   - nothing of the tests or benchmarks is in a package
#   install_test.sh DISTDIR CLIENT_C CLIENT_CMAKE_DIR
set -euo pipefail
dist=$(realpath "$1") client=$(realpath "$2") client_cmake=$(realpath "$3")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

for deb in "$dist"/*.deb; do
    dpkg -x "$deb" "$root/fs"
    if dpkg-deb -c "$deb" | grep -Eiq '(test|bench|fuzz)[^/]*$'; then
        fail "$(basename "$deb") holds files of the tests or benchmarks"
    fi
done
version=$(dpkg-deb -f "$dist"/tarnel_*.deb Version)
usr=$root/fs/usr
lib=$usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# The installed programs find the installed library only; their data goes
# to a fresh host of their own.
export LD_LIBRARY_PATH=$lib
export HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config
mkdir -p "$HOME"
for program in tarnel zovdq tarnel-batch; do
    [ -x "$usr/bin/$program" ] || fail "$program is not installed"
done
for path in "$usr"/bin/*; do
    tool=$(basename "$path")
    [ "$("$path" --version </dev/null)" = "$tool $version" ] || fail "$tool --version: not $version"
    if ldd "$usr/bin/$tool" | grep -q "not found"; then
        ldd "$usr/bin/$tool" >&2
        fail "$tool needs a library that is not installed"
    fi
done

# libpq comes with the PostgreSQL module only. A host whose server is not
# there gets return code 46 (CONNECTION_LOST), which only the module, loaded
# beside the installed library, gives; without it the code is 40.
for tool in tarnel zovdq tarnel-batch; do
    if ldd "$usr/bin/$tool" | grep -q 'libpq\.so'; then
        fail "$tool loads libpq at start"
    fi
done
mkdir -p "$XDG_CONFIG_HOME/zovdq" "$root/nopg"
printf '[SYSP]\nstore = postgresql\nconninfo = host=%s dbname=none\n' "$root/nopg" \
    >"$XDG_CONFIG_HOME/zovdq/hosts.conf"
"$usr/bin/zovdq" query SYSP Q >"$root/pg.out" 2>&1 || true
grep -q 'return code 46' "$root/pg.out" ||
    fail "a PostgreSQL host without its server: $(cat "$root/pg.out")"
rm "$XDG_CONFIG_HOME/zovdq/hosts.conf"

entry=$usr/share/applications/tarnel.desktop
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$usr/bin/$exec_name" ] || fail "tarnel.desktop starts $exec_name, which is not installed"
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ] ||
    fail "tarnel.desktop names the icon $icon_name, which is not in hicolor"

"$usr/bin/tarnel-batch" "$usr/share/doc/tarnel/examples/queue-basics.bat" "$root/basics.log" \
    >"$root/batch.out" || fail "tarnel-batch failed: $(cat "$root/batch.out")"
grep -a '^RC = ' "$root/basics.log" >"$root/rc.txt" || fail "the log has no result line"
if grep -av '^RC = 0 ' "$root/rc.txt"; then
    fail "a request of the example failed"
fi
[ "$(wc -l <"$root/rc.txt")" -ge 10 ] || fail "the log holds too few results"

# Through pkg-config, looking only at the installed root.
flags=$(PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$lib/pkgconfig" pkg-config --cflags --libs zovdqw)
cc -std=c99 -Wall -Wextra -Werror "$client" $flags -o "$root/client-pc"
[ "$("$root/client-pc")" = ok ] || fail "the pkg-config client failed"

# The example program that libzovdqw-dev installs builds and runs as it says.
example=$usr/share/doc/libzovdqw-dev/examples/zovdq-client.c
[ -f "$example" ] || fail "libzovdqw-dev installs no example program"
cc -std=c99 -Wall -Wextra -Werror "$example" $flags -o "$root/example"
"$root/example" >"$root/example.out" 2>&1 || fail "the example program failed: $(cat "$root/example.out")"
grep -q '^received HELLO' "$root/example.out" || fail "the example program received nothing"
[ -f "$usr/share/man/man5/hosts.conf.5.gz" ] || [ -f "$usr/share/man/man5/hosts.conf.5" ] ||
    fail "hosts.conf(5) is not installed"

# Through the CMake package.
cmake -S "$client_cmake" -B "$root/client-build" -G Ninja -DCMAKE_PREFIX_PATH="$usr" \
    -DCLIENT_SOURCE="$client" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" >"$root/cmake.out" ||
    { cat "$root/cmake.out" >&2; fail "find_package(zovdqw) failed"; }
cmake --build "$root/client-build" >"$root/build.out" ||
    { cat "$root/build.out" >&2; fail "the find_package client did not build"; }
[ "$("$root/client-build/client")" = ok ] || fail "the find_package client failed"
echo "install_test: all passed"
