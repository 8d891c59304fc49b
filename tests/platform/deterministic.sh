#!/bin/sh
# Run a key-reading program twice on one input script, headless, and
# require byte-identical output (and the keys the script types).
set -eu
prog=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/script" <<'END'
# typed text, a cursor key, Ctrl+Break and Enter at given times
100 type ab
+25 key up
+5 down lshift
+5 key x
+5 up lshift
+40 break
+10 key enter
END
QEL_HEADLESS=1 QEL_INPUT="$dir/script" "$prog" </dev/null >"$dir/one"
QEL_HEADLESS=1 QEL_INPUT="$dir/script" "$prog" </dev/null >"$dir/two"
cmp "$dir/one" "$dir/two"
grep -q '^97@1' "$dir/one"
grep -q '^+72$' "$dir/one"
grep -q '^88@' "$dir/one"
grep -q '^break$' "$dir/one"
grep -q "^13@200$" "$dir/one"
echo "deterministic: identical output"
