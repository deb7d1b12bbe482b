#!/usr/bin/env bash
# The speed table in one run: conversions against peer tools, reading and writing today's large
# icns files against Pillow, the board commands at 1024 pixels, PNG writing against libpng and
# the Undo history's worst case. Needs a dev build (program and benchmarks) and ../shared.
#
#   bench/speed_table.sh [ROUNDS]          (3 rounds of convert_peers.sh by default)
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VEXILO_BUILD:-$root/build/dev}"
convert_bin="$build/src/cli/vexilo-convert"
shared="${VEXILO_SHARED_DIR:-$root/../shared}"
pillow3="$shared/corpus/icns/pillow_pillow3.icns"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The best of five wall-clock times of a command, in seconds.
best() {
  local t best=""
  for _ in 1 2 3 4 5; do
    /usr/bin/time -o "$work/time" -f %e "$@" >/dev/null 2>&1
    t="$(tail -1 "$work/time")"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$t"; fi
  done
  echo "$best"
}

echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== bench/convert_peers.sh ${1:-3}"
VEXILO_CONVERT="$convert_bin" VEXILO_SHARED_DIR="$shared" bash "$root/bench/convert_peers.sh" "${1:-3}"

"$convert_bin" "$pillow3" --slot ic1024 --png "$work/big.png" >/dev/null 2>&1
echo
echo "== one 1024-pixel PNG to icns + .ico (best of 5, seconds)"
echo "vexilo-convert --fill-sizes  $(best "$convert_bin" "$work/big.png" --fill-sizes --force --icns "$work/a.icns" --ico "$work/a.ico")"
echo "Pillow (icns + .ico)         $(best /usr/bin/python3 -c "from PIL import Image; im = Image.open('$work/big.png'); im.save('$work/b.icns'); im.save('$work/b.ico', sizes=[(16, 16), (32, 32), (48, 48), (128, 128), (256, 256)])")"
echo
echo "== pillow_pillow3.icns (best of 5, seconds)"
echo "vexilo-convert --list        $(best "$convert_bin" "$pillow3" --list)"
echo "vexilo-convert --icns        $(best "$convert_bin" "$pillow3" --force --icns "$work/c.icns")"
echo
"$build/bench/bench_open" --benchmark_filter='pillow3|Encode|History' 2>/dev/null | grep -E '^BM_'
"$build/bench/bench_imageops" --benchmark_filter='Largest' 2>/dev/null | grep -E '^BM_'
