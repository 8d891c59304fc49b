#!/usr/bin/env bash
# Run the GoogleTest tests of TEST_BINARY that FILTER selects as an
# unprivileged user (nobody, uid and gid 65534) when run as root, for tests
# that root's privileges would defeat (a read-only file is writable to root);
# run them directly otherwise. Succeeds only when at least one test ran and
# every one passed: a skipped test fails here.
# As root without a way to drop privileges (no setpriv nor runuser) it exits
# with 77, "skipped", except under CI (CI=true), where that is a failure.
# Usage: scripts/gtest-unprivileged.sh TEST_BINARY FILTER
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 TEST_BINARY FILTER" >&2; exit 2; }
binary=$(realpath "$1")
filter=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/qel-unprivileged.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ "$(id -u)" -eq 0 ]; then
  uid=65534
  if command -v setpriv >/dev/null; then
    as_user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups --)
  elif command -v runuser >/dev/null; then
    as_user=(runuser -u "$(id -nu "$uid")" --)
  else
    echo "no setpriv or runuser to drop root's privileges" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
  # The build tree may be closed to that user: the binary runs from a
  # directory of its own, which is also its current and temporary directory.
  cp "$binary" "$work/"
  chown -R "$uid:$uid" "$work"
  binary=$work/$(basename "$binary")
  run=("${as_user[@]}" env HOME="$work" TMPDIR="$work" "$binary")
else
  run=("$binary")
fi

status=0
(cd "$work" && "${run[@]}" --gtest_filter="$filter") >"$work/out" 2>&1 </dev/null || status=$?
cat "$work/out"
[ "$status" -eq 0 ] || exit "$status"
if grep -q '^\[  SKIPPED \]' "$work/out"; then
  echo "a test was skipped" >&2
  exit 1
fi
grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$work/out" || { echo "no test ran" >&2; exit 1; }
