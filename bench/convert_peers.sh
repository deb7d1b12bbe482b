#!/usr/bin/env bash
# Converts every icns and .ico file at the top of the corpus to both formats, with
# vexilo-convert and with peer tools, and reports files per second for each, in one run.
#
#   bench/convert_peers.sh [ROUNDS]        (3 rounds by default)
#
# VEXILO_CONVERT names the program (default build/dev/src/cli/vexilo-convert), VEXILO_SHARED_DIR
# the folder holding corpus/ (default ../shared beside the project).
#
# What each row runs for one input file:
#   vexilo-convert        vexilo-convert IN --icns OUT.icns --ico OUT.ico
#   vexilo --batch        one call a round for every input: vexilo-convert --batch OUTDIR --icns --ico IN...
#   icnsutils+icoutils    icns2png -x (icns) or icotool -x (ico) to PNGs, then png2icns and icotool -c
#   ImageMagick           convert IN OUT.ico, and convert IN to PNGs then png2icns for the icns
#                         (ImageMagick 6 has no icns coder: icns inputs fail in this row)
# "ok" counts the inputs for which both outputs hold at least one picture (an icns file longer than
# its 8-byte header, an .ico file longer than its 6-byte header).
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-3}"
convert_bin="${VEXILO_CONVERT:-$root/build/dev/src/cli/vexilo-convert}"
shared="${VEXILO_SHARED_DIR:-$root/../shared}"
# The versioned binary: a `convert` found earlier on PATH need not be ImageMagick itself.
magick="$(command -v convert-im6.q16 || command -v convert || true)"

[ -x "$convert_bin" ] || { echo "vexilo-convert not found at $convert_bin (build it first)" >&2; exit 2; }
for tool in icns2png png2icns icotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 2; }
done
[ -n "$magick" ] || { echo "ImageMagick is missing (scripts/install-deps)" >&2; exit 2; }

inputs=()
for f in "$shared"/corpus/icns/*.icns "$shared"/corpus/ico/*.ico; do
  [ -f "$f" ] && inputs+=("$f")
done
[ ${#inputs[@]} -gt 0 ] || { echo "no corpus files under $shared/corpus" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

size() { stat -c %s "$1" 2>/dev/null || echo 0; }
made() { [ "$(size "$1.icns")" -gt 8 ] && [ "$(size "$1.ico")" -gt 6 ]; }

# One input to both formats: run_<row> INPUT STEM writes STEM.icns and STEM.ico.
run_vexilo() {
  "$convert_bin" "$1" --force --icns "$2.icns" --ico "$2.ico" >/dev/null 2>&1
}

run_icnsutils() {
  local pngs="$2.pngs"
  rm -rf "$pngs" && mkdir -p "$pngs"
  case "$1" in
    *.icns) icns2png -x -o "$pngs" "$1" >/dev/null 2>&1 ;;
    *) icotool -x -o "$pngs" "$1" >/dev/null 2>&1 ;;
  esac
  local files=("$pngs"/*.png)
  [ -e "${files[0]}" ] || return 1
  png2icns "$2.icns" "${files[@]}" >/dev/null 2>&1
  icotool -c -o "$2.ico" "${files[@]}" >/dev/null 2>&1
}

run_magick() {
  local pngs="$2.pngs"
  rm -rf "$pngs" && mkdir -p "$pngs"
  "$magick" "$1" "$2.ico" >/dev/null 2>&1
  "$magick" "$1" "$pngs/frame-%d.png" >/dev/null 2>&1
  local files=("$pngs"/*.png)
  [ -e "${files[0]}" ] && png2icns "$2.icns" "${files[@]}" >/dev/null 2>&1
}

# The batch row converts a round's inputs in one call; its report names each input's outputs.
run_batch_round() {
  "$convert_bin" --batch "$work/batch-$1" --force --report "$work/batch-$1.jsonl" --icns --ico "${inputs[@]}" >/dev/null 2>&1
}
batch_ok() {
  /usr/bin/python3 -c '
import json, os, sys
ok = 0
for line in open(sys.argv[1]):
    outs = json.loads(line)["outputs"]
    big = lambda ext, n: any(o.endswith(ext) and os.path.getsize(o) > n for o in outs)
    ok += big(".icns", 8) and big(".ico", 6)
print(ok)' "$1" 2>/dev/null || echo 0
}

now() { date +%s.%N; }

printf '%d files (%s), %d round(s)\n\n' "${#inputs[@]}" "$shared/corpus/{icns,ico}" "$rounds"
printf '%-20s %6s %6s %9s %10s\n' "tool" "files" "ok" "seconds" "files/s"
rows=(vexilo batch icnsutils magick)
declare -A seconds
for row in "${rows[@]}"; do seconds[$row]=0; done
# The rounds take turns between the tools, so that a machine that slows down or speeds up
# during the run weighs on every tool alike.
for ((r = 0; r < rounds; r++)); do
  for row in "${rows[@]}"; do
    start="$(now)"
    {  # stderr closed over the round: a peer's crash is not reported on the terminal
      if [ "$row" = batch ]; then
        run_batch_round "$r"
      else
        for i in "${!inputs[@]}"; do
          "run_$row" "${inputs[$i]}" "$work/$row-$r-$i"
        done
      fi
    } 2>/dev/null
    end="$(now)"
    seconds[$row]="$(awk -v a="${seconds[$row]}" -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", a + e - s }')"
  done
done
for row in "${rows[@]}"; do
  case "$row" in
    vexilo) label="vexilo-convert" ;;
    batch) label="vexilo --batch" ;;
    icnsutils) label="icnsutils+icoutils" ;;
    magick) label="ImageMagick" ;;
  esac
  ok=0
  if [ "$row" = batch ]; then
    ok="$(batch_ok "$work/batch-$((rounds - 1)).jsonl")"
  else
    for i in "${!inputs[@]}"; do
      made "$work/$row-$((rounds - 1))-$i" && ok=$((ok + 1))
    done
  fi
  total=$((rounds * ${#inputs[@]}))
  awk -v l="$label" -v n="${#inputs[@]}" -v ok="$ok" -v d="${seconds[$row]}" -v t="$total" \
    'BEGIN { printf "%-20s %6d %6d %9.2f %10.1f\n", l, n, ok, d, t / d }'
done
