#!/usr/bin/env bash
# pg_cluster.sh: a private PostgreSQL cluster for the library's tests and benchmarks.
#   pg_cluster.sh start INFO ZOVDQ_TOOL [durable]   starts a cluster, writes its socket folder to INFO
#   pg_cluster.sh restart INFO                       restarts it (a fast shutdown: sessions end)
#   pg_cluster.sh stop INFO                          stops the cluster INFO names and removes it
# The cluster lives in a new folder under /tmp, listens on a Unix socket in that
# folder only (no TCP) and trusts local connections. It runs as an unprivileged
# user: the caller, or "postgres" when the caller is root. Without "durable" it
# runs without fsync, for quick tests. It has the roles zovdq_owner (owner of
# the database zovdq_template, set up by `zovdq host init`), the testers
# zovdq_a and zovdq_b (granted by `zovdq host grant`) and zovdq_c, a role that
# may connect and was never granted; tests clone the template.
set -euo pipefail

usage() {
    echo "usage: $0 start INFO ZOVDQ_TOOL [durable] | restart INFO | stop INFO" >&2
    exit 2
}

bindir() {
    local dir
    for dir in /usr/lib/postgresql/15/bin $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -rV); do
        if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
            echo "$dir"
            return 0
        fi
    done
    echo "$0: PostgreSQL's server is not installed (Debian package postgresql)" >&2
    return 1
}

# Runs a command as the cluster's user.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

stop_cluster() {
    local info=$1 dir
    [ -f "$info" ] || return 0
    dir=$(cat "$info")
    rm -f "$info"
    case "$dir" in /tmp/zovdq-pg.*) ;; *) return 0 ;; esac
    if [ -d "$dir/data" ]; then
        as_owner "$(bindir)/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}

start_cluster() {
    local info=$1 tool=$2 durable=${3:-} bin dir options
    bin=$(bindir)
    stop_cluster "$info" # one left behind by a run that was cut short
    dir=$(mktemp -d /tmp/zovdq-pg.XXXXXX)
    chmod 755 "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$dir"
    fi
    echo "$dir" >"$info"
    if ! as_owner "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C \
        --no-sync >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        return 1
    fi
    options="-c listen_addresses='' -c unix_socket_directories=$dir -c max_connections=300"
    if [ "$durable" != durable ]; then
        options="$options -c fsync=off -c full_page_writes=off"
    fi
    if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -o "$options" -w start \
        >/dev/null; then
        cat "$dir/server.log" >&2
        return 1
    fi

    psql() { command psql -X -q -v ON_ERROR_STOP=1 -h "$dir" -U postgres -d postgres "$@"; }
    psql -c "CREATE ROLE zovdq_owner LOGIN" -c "CREATE ROLE zovdq_a LOGIN" \
        -c "CREATE ROLE zovdq_b LOGIN" -c "CREATE ROLE zovdq_c LOGIN" -c "CREATE DATABASE zovdq_template OWNER zovdq_owner"
    mkdir -p "$dir/config/zovdq"
    cat >"$dir/config/zovdq/hosts.conf" <<EOF
[TEMPLATE]
store = postgresql
conninfo = host=$dir dbname=zovdq_template user=zovdq_owner
EOF
    XDG_CONFIG_HOME="$dir/config" "$tool" host init TEMPLATE
    for role in zovdq_a zovdq_b; do
        XDG_CONFIG_HOME="$dir/config" "$tool" host grant TEMPLATE "$role"
    done
    psql -c "ALTER DATABASE zovdq_template IS_TEMPLATE true"
}

case "${1:-}" in
start)
    [ $# -ge 3 ] || usage
    info_file=$2 started=0
    trap '[ $started = 1 ] || stop_cluster "$info_file"' EXIT
    start_cluster "$2" "$3" "${4:-}"
    started=1
    ;;
restart)
    [ $# -eq 2 ] || usage
    as_owner "$(bindir)/pg_ctl" -D "$(cat "$2")/data" -m fast -w restart >/dev/null
    ;;
stop)
    [ $# -eq 2 ] || usage
    stop_cluster "$2"
    ;;
*) usage ;;
esac
