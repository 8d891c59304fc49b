#!/usr/bin/env bash
# Time each benchmark program under QELrt, yabasic and brandy side by side
# and print the processor times (best of several runs) and how many times faster QELrt is.
# Usage: bench/run.sh [QELRT] [RUNS]   (default build/bin/QELrt, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
qel=${1:-build/bin/QELrt}
runs=${2:-3}

# The reference interpreters and the timing tools are Debian packages;
# install them when missing.
need=()
command -v yabasic >/dev/null || need+=(yabasic)
command -v brandy >/dev/null || need+=(brandy)
[ -x /usr/bin/time ] || need+=(time)
command -v bc >/dev/null || need+=(bc)
if ((${#need[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y "${need[@]}" >/dev/null
fi
if [ ! -x "$qel" ]; then
  bash scripts/build.sh build >/dev/null
  qel=build/bin/QELrt
fi

# Processor time (user + system) of one run of a command, in seconds: less
# disturbed than wall-clock time by other work on the machine.
cpu_time() {
  local out
  out=$(mktemp)
  /usr/bin/time -f '%U %S' -o "$out" "$@" </dev/null >/dev/null 2>&1 || true
  awk '{ print $1 + $2 }' "$out"
  rm -f "$out"
}

# The smaller of two times (the first when the second is empty).
smaller() { if [ -z "$1" ] || (($(echo "$2 < $1" | bc -l))); then echo "$2"; else echo "$1"; fi; }

export QEL_HEADLESS=1 SDL_VIDEODRIVER=dummy
printf '%-10s %10s %10s %10s %12s %12s\n' program QELrt yabasic brandy yabasic/QEL brandy/QEL
for p in loop strings arrays calls; do
  d=bench/programs
  q="" y="" b=""
  # The three interpreters take turns, so a change in the machine's load
  # touches them alike; the best time of each counts.
  for ((i = 0; i < runs; i++)); do
    q=$(smaller "$q" "$(cpu_time "$qel" "$d/$p.qel")")
    y=$(smaller "$y" "$(cpu_time yabasic "$d/$p.yab")")
    b=$(smaller "$b" "$(cpu_time brandy -quit "$d/$p.bas")")
  done
  printf '%-10s %10.3f %10.3f %10.3f %12.2f %12.2f\n' "$p" "$q" "$y" "$b" \
    "$(echo "$y / $q" | bc -l)" "$(echo "$b / $q" | bc -l)"
done
