#!/usr/bin/env bash
# Build the libFuzzer targets with clang into build-fuzz/ (or the directory
# given) and run each for a few seconds on a copy of its seed corpus,
# tests/fuzz/corpus/TARGET/, so the repository keeps only the seeds. Fails
# when a target finds a crash, a leak, undefined behaviour or a hang, and then
# prints the report and the input that caused it.
# Usage: scripts/fuzz.sh [BUILD_DIR] [SECONDS]   (default build-fuzz, 5 seconds)
#
# The seeds are ours: the compiler's are the programs of tests/e2e/cases and
# examples/, UnPack's are banks written by our own Pack command (whole, and
# without the magic, which the target puts in front of odd first bytes) and
# a few damaged ones; the keyboard path's are input scripts and scan bytes
# written by tests/fuzz/make_input_seeds.py; the Td readers' are levels,
# texture files and shade
# images written by tests/fuzz/make_td_seeds.py; the WAV and VOC readers'
# are sample files written by tests/fuzz/make_sound_seeds.py, whole and
# damaged; the 3D-data tools' are DOOM map lumps and zone files written by
# tests/fuzz/make_tool_seeds.py; the MOD loaders' are the modules of
# assets/mods/make_mods.py with short samples, whole and damaged, written by
# tests/fuzz/make_mod_seeds.py;
# the screens' are screen and text banks with command sequences written by
# tests/fuzz/make_screens_seeds.py; the sprite-file reader's are sprite
# files, whole and damaged, written by tests/fuzz/make_sprite_seeds.py;
# the picture readers' (BMP, PCX, font and screen files) are files of every
# layout they know, whole and damaged, written by tests/fuzz/make_image_seeds.py;
# the tile maps' (map banks with command sequences) and the 3D objects'
# (object files) are written by tests/fuzz/make_shapes_seeds.py.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-fuzz}
seconds=${2:-5}
corpora=tests/fuzz/corpus

cmake -S . -B "$dir" -G Ninja -DQEL_FUZZ=ON -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j "$(nproc)" --target fuzzers

# Every target has its seeds and every seed directory its target.
targets=()
for bin in "$dir"/fuzz/*; do
  [ -x "$bin" ] && [ -f "$bin" ] || continue
  name=$(basename "$bin")
  [ -d "$corpora/$name" ] || { echo "fuzz: $name has no seed corpus in $corpora/$name" >&2; exit 1; }
  targets+=("$name")
done
for seeds in "$corpora"/*/; do
  name=$(basename "$seeds")
  [ -x "$dir/fuzz/$name" ] || { echo "fuzz: $corpora/$name has no target $name" >&2; exit 1; }
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no target built in $dir/fuzz" >&2; exit 1; }

# Undefined behaviour stops the run like a crash does.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for name in "${targets[@]}"; do
  work=$(mktemp -d "${TMPDIR:-/tmp}/qel-$name.XXXXXX")
  cp -R "$corpora/$name" "$work/corpus"
  mkdir "$work/crash"
  # The target's standard output (compile reports and the like) is closed;
  # libFuzzer's report goes to standard error.
  if "$dir/fuzz/$name" -max_total_time="$seconds" -timeout=30 -close_fd_mask=1 \
       -print_final_stats=1 -artifact_prefix="$work/crash/" "$work/corpus" >"$work/log" 2>&1; then
    echo "fuzz: $name: $(grep -E '^Done [0-9]+ runs' "$work/log" || echo done), $(ls "$work/corpus" | wc -l) inputs in the corpus"
    rm -rf "$work"
  else
    failed=1
    echo "fuzz: $name FAILED (its work directory is $work); the end of its log:" >&2
    tail -n 80 "$work/log" >&2
    for input in "$work"/crash/*; do
      [ -f "$input" ] || continue
      echo "fuzz: $name: the input $input, $(stat -c %s "$input") bytes:" >&2
      od -A x -t x1z -v "$input" | head -n 64 >&2
    done
  fi
done
exit $failed
