#!/bin/sh
# Runs a test program against a throw-away PostgreSQL cluster (postgresql-common's pg_virtualenv),
# handing it the server's location in ZR_TEST_JOURNAL. The password reaches the program the way
# it reaches any client, through PGPASSWORD, which pg_virtualenv sets.
if ! command -v pg_virtualenv >/dev/null 2>&1; then
    echo "SKIP: pg_virtualenv is missing (Debian packages postgresql and postgresql-common; scripts/deps.sh installs them)"
    exit 77
fi
exec pg_virtualenv sh -c 'ZR_TEST_JOURNAL="postgresql://${PGUSER}@${PGHOST}:${PGPORT}/${PGDATABASE}" exec "$0"' "$1"
