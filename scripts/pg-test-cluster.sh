#!/usr/bin/env bash
# Runs a command beside a private PostgreSQL cluster, so that the database
# tests run on the PostgreSQL engine as well as on SQLite.
#
#   scripts/pg-test-cluster.sh <command> [args...]
#
# The cluster lives in a temporary folder, listens on a free loopback port
# only, and is stopped and removed when the command ends (also on failure
# or interrupt). The command sees:
#   ZELVO_TEST_PG_SERVER  the server address (127.0.0.1)
#   ZELVO_TEST_PG_PORT    its port
#   ZELVO_TEST_PG_USER    a login that may create databases
#   PGPASSFILE            a private password file holding that login's
#                         password (read by libpq; never printed)
# Without the PostgreSQL server programs the command runs alone and the
# PostgreSQL variants of the tests report themselves skipped - except with
# CI=true: there a cluster that cannot be had fails the run, so that CI never
# goes green on SQLite alone.
# ZELVO_PG_DURABLE=1 (the benchmarks) keeps the server writing its files as a
# real one does, each commit waiting for the disk as an SQLite book (WAL,
# synchronous=FULL) waits for it.
# ZELVO_PG_MAX_CONNECTIONS sets the server's max_connections (200 by default,
# for the parallel test run; 100 is a server's own default).
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 <command> [args...]" >&2; exit 2; }

bindir="${ZELVO_PG_BINDIR:-}"
if [ -z "$bindir" ]; then
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then bindir="$d"; break; fi
  done
fi
ci_fails() {
  [ "${CI:-}" = true ] || return 0
  echo "pg-test-cluster: $1; CI=true needs the PostgreSQL variants, so the run fails" >&2
  exit 1
}

if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  ci_fails "no PostgreSQL server installed"
  echo "pg-test-cluster: no PostgreSQL server installed; PostgreSQL tests will be skipped" >&2
  exec "$@"
fi

tmp="$(mktemp -d "${TMPDIR:-/tmp}/zelvo-pg.XXXXXX")"
server="$tmp/server"   # the cluster, owned by the server's user
client="$tmp/client"   # the password file, private to the caller
mkdir -p "$server" "$client"
chmod 700 "$client"

# PostgreSQL refuses to run as root: then its programs run as the system
# user "postgres" (made by the Debian package) in a folder it owns. Anyone
# else runs the server as themselves.
# The cluster's superuser is the account that runs the server, so that its
# own socket log-in (peer) lets it in: a cluster made by an ordinary user
# has no "postgres" account to be.
as_server=()
superuser="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || { echo "pg-test-cluster: running as root needs the system user postgres" >&2; rm -rf "$tmp"; exit 1; }
  chmod 711 "$tmp"
  chown postgres: "$server"
  as_server=(runuser -u postgres --)
  superuser=postgres
fi
chmod 700 "$server"

stop_cluster() {
  if [ -f "$server/data/postmaster.pid" ]; then
    "${as_server[@]}" "$bindir/pg_ctl" -D "$server/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap stop_cluster EXIT
trap 'exit 130' INT TERM

# Local (socket) log-ins of the server's own user need no password; every
# network log-in does.
# A server that cannot be made or started here leaves the command to run
# without it, as on a machine without the package, but says why.
without_cluster() {
  local why="$1" log="$2"
  shift 2
  if [ -f "$log" ]; then tail -n 20 "$log" >&2; fi
  stop_cluster
  trap - EXIT
  ci_fails "$why"
  echo "pg-test-cluster: $why; PostgreSQL tests will be skipped" >&2
  exec "$@"
}

"${as_server[@]}" "$bindir/initdb" -D "$server/data" -U "$superuser" -E UTF8 --locale=C.UTF-8 \
  --auth-local=peer --auth-host=scram-sha-256 --no-sync --no-instructions >"$server/initdb.log" 2>&1 \
  || without_cluster "initdb failed" "$server/initdb.log" "$@"

cat >>"$server/data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$server'
max_connections = ${ZELVO_PG_MAX_CONNECTIONS:-200}
log_min_messages = warning
EOF
if [ "${ZELVO_PG_DURABLE:-0}" != 1 ]; then
  # A test cluster is thrown away afterwards: nothing needs to survive a
  # crash, so it does not wait for the disk.
  printf 'fsync = off\nsynchronous_commit = off\nfull_page_writes = off\nshared_buffers = 32MB\n' >>"$server/data/postgresql.conf"
  # Test databases live for a second or two; vacuuming them only gets in
  # the way of dropping them.
  printf 'autovacuum = off\n' >>"$server/data/postgresql.conf"
fi

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

started=0
for attempt in 1 2 3 4 5 6 7 8; do
  port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
  port_free "$port" || continue
  if "${as_server[@]}" "$bindir/pg_ctl" -D "$server/data" -l "$server/server.log" -o "-p $port" -w -t 60 start >/dev/null 2>&1; then
    started=1
    break
  fi
done
[ "$started" -eq 1 ] || without_cluster "the server did not start" "$server/server.log" "$@"

user="zelvo_test"
password="$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)"
# The password goes to psql on its input, never on a command line.
# Dropping a test database ends the sessions still in it; an autovacuum
# worker there belongs to no role, and only pg_signal_backend may end it.
printf "CREATE ROLE %s LOGIN CREATEDB PASSWORD '%s';\nGRANT pg_signal_backend TO %s;\n" "$user" "$password" "$user" |
  "${as_server[@]}" "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$server" -p "$port" -U "$superuser" -d postgres -f - \
    >"$server/psql.log" 2>&1 || without_cluster "the test login could not be made" "$server/psql.log" "$@"

umask 077
printf '127.0.0.1:%s:*:%s:%s\n' "$port" "$user" "$password" >"$client/pgpass"
unset password

export ZELVO_TEST_PG_SERVER=127.0.0.1
export ZELVO_TEST_PG_PORT="$port"
export ZELVO_TEST_PG_USER="$user"
export PGPASSFILE="$client/pgpass"
echo "pg-test-cluster: PostgreSQL $("$bindir/pg_ctl" --version | awk '{print $3}') on 127.0.0.1:$port" >&2

status=0
"$@" || status=$?
exit "$status"
