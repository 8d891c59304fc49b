#!/usr/bin/env bash
# Install what is missing, build, and run the graphics example: in a window
# when a display is available, else headless with its last frame written
# as a PNG picture whose path is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [[ ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) && "${QEL_HEADLESS:-}" != 1 ]]; then
  exec build/bin/QELrt examples/screens.qel
fi
shot="$PWD/build/screens.png"
QEL_HEADLESS=1 QEL_SHOT="$shot" build/bin/QELrt examples/screens.qel
echo "The last frame: $shot"
