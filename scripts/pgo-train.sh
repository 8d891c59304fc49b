#!/usr/bin/env bash
# Run the interpreter of an instrumented build (QEL_PGO=generate) over the
# benchmark programs, at sizes that take a few hundredths of a second each,
# so that the compiler learns where the fetch loop, the string and the call
# paths spend their time. Usage: scripts/pgo-train.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
work=$dir/pgo/train
mkdir -p "$work"
export QEL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Each program and the N it runs with here.
for entry in loop:600000 strings:300000 arrays:300 calls:300000 sieve:20000 reals:2000 \
             switch:100000 recurse:20 search:2000 empty:0; do
  name=${entry%%:*} n=${entry#*:}
  sed "0,/^N=[0-9]*\$/s//N=$n/" "bench/programs/$name.qel" >"$work/$name.qel"
  "$dir/bin/QELrt" "$work/$name.qel" >/dev/null
done
