#!/bin/sh
# Runs a command in a network namespace of its own with only a loopback, so a fixed loopback port
# (the sign-in's) is free for it however many such runs share the machine. Fails without running
# the command where the system does not allow it (the build then runs such tests one at a time).
set -eu
exec unshare --map-root-user --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
