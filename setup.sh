#!/usr/bin/env bash
# setup.sh: set up a Debian 12 machine for Tarnel, build it, and run it or test it.
#   ./setup.sh run    install what is missing, build, start Tarnel
#   ./setup.sh test   install what is missing, check the sources' format, build (plain and
#                     sanitized), run the whole suite, then the tests of the threaded parts
#                     under ThreadSanitizer
#   ./setup.sh deb    install what is missing, build the Debian packages into dist/
# Run as root or as a user who may use sudo. Only Debian packages are installed.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev qt6-qpa-plugins
    fonts-dejavu-core libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
    libqt6svg6 libcli11-dev libinih-dev dbus-daemon dbus-bin xvfb xauth xdotool x11-utils strace
    openbox libx11-dev libxfixes-dev
    git debhelper dpkg-dev lintian desktop-file-utils appstream man-db bash-completion
    postgresql libpq-dev python3 redis-server redis-tools
)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

build_plain() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEL_WERROR=ON
    cmake --build build -j "$(jobs)"
}

build_sanitized() {
    CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DTARNEL_WERROR=ON -DTARNEL_SANITIZE=ON -DTARNEL_FUZZ=ON -DTARNEL_BENCH=OFF
    cmake --build build-san -j "$(jobs)"
}

# ThreadSanitizer: only what the tests of the library and of the data queue
# DDE server need, the parts that run threads (the checkpointer, waiting
# receives, the server's advise links).
build_tsan() {
    CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTARNEL_WERROR=ON -DTARNEL_TSAN=ON -DTARNEL_BENCH=OFF
    cmake --build build-tsan -j "$(jobs)" --target zovdq_tests zovdq_dde_tests
}

# The C and C++ sources, as .clang-format lays them out: a file that is not
# fails the run before anything is built. Those git knows of (new ones too),
# or every one outside the build folders where there is no git.
check_format() {
    local files=()
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard \
            -- '*.c' '*.cpp' '*.h')
    else
        mapfile -d '' files < <(find . \( -name '.git' -o -name 'build*' -o -name dist \
            -o -name out \) -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) \
            -print0)
    fi
    local present=()
    for f in "${files[@]}"; do
        [ -e "$f" ] && present+=("$f")
    done
    echo "clang-format: checking ${#present[@]} files"
    clang-format --dry-run -Werror "${present[@]}"
}

# Tests run under Qt's offscreen platform, a private session bus and a
# private runtime directory, with their data in temporary directories.
with_test_env() {
    local rt rc=0
    rt=$(mktemp -d)
    chmod 700 "$rt"
    XDG_RUNTIME_DIR="$rt" QT_QPA_PLATFORM=offscreen \
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
        LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        TSAN_OPTIONS="second_deadlock_stack=1:report_mutex_bugs=0:suppressions=$PWD/tests/tsan.supp" \
        dbus-run-session -- "$@" || rc=$?
    rm -rf "$rt"
    return $rc
}

run_suite() {
    local dir=$1
    with_test_env ctest --test-dir "$dir" --output-on-failure -j "$(jobs)" --timeout 600
}

case "${1:-}" in
run)
    install_packages
    build_plain
    exec ./build/shell/tarnel
    ;;
test)
    install_packages
    check_format
    build_plain
    run_suite build
    build_sanitized
    run_suite build-san
    build_tsan
    run_suite build-tsan
    ;;
deb)
    install_packages
    scripts/build-debs.sh dist
    echo "Install them with: apt install ./dist/*.deb"
    ;;
*)
    echo "usage: $0 run|test|deb" >&2
    exit 2
    ;;
esac
