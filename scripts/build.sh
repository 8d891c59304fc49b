#!/usr/bin/env bash
# Configure and build into build/ (or the directory given), every program in build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# A build of the default kind (no options given) is guided by a profile of
# the interpreter running the benchmark programs: the first time, an
# instrumented QELrt is built and trained (scripts/pgo-train.sh), then
# everything is compiled with that profile. Delete DIR/pgo to train again;
# QEL_PGO=0 builds without a profile.
if [[ $# -eq 0 && "${QEL_PGO:-1}" != 0 ]]; then
  if [[ ! -f "$dir/pgo/trained" ]]; then
    rm -rf "$dir/pgo"
    cmake -S . -B "$dir" -G Ninja -DQEL_PGO=generate >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target QELrt
    bash scripts/pgo-train.sh "$dir"
    touch "$dir/pgo/trained"
  fi
  set -- -DQEL_PGO=use
elif [[ $# -eq 0 ]]; then
  set -- -DQEL_PGO=
fi
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
