#!/usr/bin/env bash
# Runs a compile or link of the build: scripts/job-slot.sh COMMAND...
#
# ./test builds its three trees at once, each with its own Ninja, and they share the machine's
# cores through a pool of slots: NIGHTSHIFT_JOB_SLOTS names a FIFO holding one byte a slot. A
# command takes a byte before it starts and gives it back when it ends, so no more commands run
# across the trees than there are slots, and a tree that has finished leaves its cores to the
# others. Without the variable (./play, cmake --build) the command just runs.
pool="${NIGHTSHIFT_JOB_SLOTS:-}"
if [ -z "$pool" ] || [ ! -p "$pool" ]; then
  exec "$@"
fi
exec 9<>"$pool"
IFS= read -r -n 1 -u 9 slot
"$@"
status=$?
printf '%s' "${slot:-x}" >&9
exit "$status"
