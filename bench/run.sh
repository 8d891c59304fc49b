#!/usr/bin/env bash
# Time each benchmark program under QELrt, yabasic and brandy side by side:
# the processor times (best and median of several runs) and how many times
# faster QELrt is (the peer's time over QELrt's, from the best times and from
# the medians).
# Usage: bench/run.sh [QELRT] [RUNS]   (default build/bin/QELrt, 5 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
qel=${1:-build/bin/QELrt}
runs=${2:-5}
programs=(loop strings arrays calls sieve reals switch recurse search)

# The reference interpreters are Debian packages; install them when missing.
need=()
command -v yabasic >/dev/null || need+=(yabasic)
command -v brandy >/dev/null || need+=(brandy)
command -v python3 >/dev/null || need+=(python3)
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

# Processor time of one run of a command, in seconds: less disturbed than
# wall-clock time by other work on the machine. perf's task clock counts it
# to the microsecond; without perf, the time the kernel accounts to the
# process (user + system) is taken, which some kernels count only in steps
# of a clock tick.
if perf stat -x, -e task-clock true >/dev/null 2>&1; then
  cpu_time() {
    perf stat -x, -e task-clock "$@" </dev/null 2>&1 >/dev/null |
      awk -F, '/task-clock/ { printf "%.4f\n", $1 / 1000 }'
  }
else
  cpu_time() {
    python3 -c '
import os, subprocess, sys
p = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, _, use = os.wait4(p.pid, 0)
print("%.4f" % (use.ru_utime + use.ru_stime))' "$@"
  }
fi

# The best (smallest) and the median of the times given, as "BEST MEDIAN".
best_median() {
  printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 } END {
    m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "%.3f %.3f\n", t[1], m }'
}

# A ratio of two times to two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { r = b > 0 ? a / b : 0; printf "%.2f", r }'; }

export QEL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
printf '%-9s %15s %15s %15s %13s %13s\n' "" "QELrt" "yabasic" "brandy" "yabasic/QEL" "brandy/QEL"
printf '%-9s %7s %7s %7s %7s %7s %7s %6s %6s %6s %6s\n' program best median best median best median \
  best median best median
d=bench/programs
for p in "${programs[@]}"; do
  q=() y=() b=()
  # The three interpreters take turns in every round, so a change in the
  # machine's load touches them alike.
  for ((i = 0; i < runs; i++)); do
    q+=("$(cpu_time "$qel" "$d/$p.qel")")
    y+=("$(cpu_time yabasic "$d/$p.yab")")
    b+=("$(cpu_time brandy -quit "$d/$p.bas")")
  done
  read -r qb qm < <(best_median "${q[@]}")
  read -r yb ym < <(best_median "${y[@]}")
  read -r bb bm < <(best_median "${b[@]}")
  printf '%-9s %7s %7s %7s %7s %7s %7s %6s %6s %6s %6s\n' "$p" "$qb" "$qm" "$yb" "$ym" "$bb" "$bm" \
    "$(ratio "$yb" "$qb")" "$(ratio "$ym" "$qm")" "$(ratio "$bb" "$qb")" "$(ratio "$bm" "$qm")"
done
