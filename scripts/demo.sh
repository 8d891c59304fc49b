#!/usr/bin/env bash
# Install what is missing, build, then show the main job: a Qel Basic game
# run by the interpreter and the same source translated to C, compiled and
# run as a program of its own. With a display both run in a window with
# sound (Esc or Ctrl+Break ends each); without one they run headless on a
# short input script and their last frames are written as PNG pictures
# whose paths are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build

top=$PWD
game=build/samples/zorbit            # the game's run directory, its data beside it
work=$top/build/demo
mkdir -p "$work"

# Translate and build the game's source here, as a user does with their own.
build/bin/qel2c "$game/ZORBIT.QEL" >/dev/null
mv "$game/ZORBIT.C" "$work/zorbit.c"
rm -f "$game/MAKEIT.BAT"
build/bin/qelcc -o "$work/zorbit" "$work/zorbit.c"
echo "Translated $game/ZORBIT.QEL to $work/zorbit.c and built $work/zorbit"

if [[ ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) && "${QEL_HEADLESS:-}" != 1 ]]; then
  echo "Zorbit through the interpreter: Left/Right move, Space fires, Ctrl+Break ends"
  (cd "$game" && "$top/build/bin/QELrt" ZORBIT.QEL) || true
  echo "Zorbit translated: the same keys"
  (cd "$game" && "$work/zorbit") || true
  exit 0
fi

# Headless: hold Space for a few seconds, moving the ship, then Ctrl+Break.
cat > "$work/keys.txt" <<'EOF'
500 down space
1500 down right
2500 up right
2600 down left
3500 up left
4000 up space
4500 break
EOF
for runner in QELrt translated; do
  shot="$work/zorbit-$runner.png"
  if [[ $runner == QELrt ]]; then cmd=("$top/build/bin/QELrt" ZORBIT.QEL); else cmd=("$work/zorbit"); fi
  (cd "$game" && QEL_HEADLESS=1 QEL_AUDIO=none QEL_STDIN_KEYS=0 QEL_INPUT="$work/keys.txt" \
     QEL_SHOT="$shot" QEL_DATETIME="2001-02-03 04:05:06.07" "${cmd[@]}" >/dev/null) || true
  echo "Zorbit's last frame ($runner): $shot"
done
