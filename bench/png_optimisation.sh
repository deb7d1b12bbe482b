#!/usr/bin/env bash
# The smallest PNG files: vexilo-convert --optimize beside the PNG optimisers, over the large
# pictures of the corpus (the 512- and 1024-pixel pictures of its icns files, taken out with
# vexilo-convert --slot ... --png), then the icns and .ico files written from those icns files
# with and without --optimize. Sizes in bytes, times in milliseconds, in one run.
#
#   bench/png_optimisation.sh
#
# VEXILO_CONVERT names the program (default build/dev/src/cli/vexilo-convert), VEXILO_SHARED_DIR
# the folder holding corpus/ (default ../shared beside the project). Not run by CI.
#
# Columns for each picture:
#   fast           vexilo-convert's default writer (8-bit RGBA, the taken-out file itself)
#   libpng-6       Pillow's save at compress_level 6 (zlib's default level, libpng's defaults)
#   optipng-o2     optipng -o2
#   zopflipng      zopflipng (default), and zopflipng -m
#   pngquant       pngquant (lossy: a 256-colour palette; a reference, not a peer)
#   optimize       vexilo-convert --optimize (reading the picture and writing it)
#   vs-zop         optimize's size beside zopflipng's, in per cent (the aim: at most +3.0)
#   x-opti         how many times as fast as optipng -o2 optimize is, wall clock and CPU time
#                  (user + system; steadier than the wall clock on a shared machine; the aim: 2)
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
convert_bin="${VEXILO_CONVERT:-$root/build/dev/src/cli/vexilo-convert}"
shared="${VEXILO_SHARED_DIR:-$root/../shared}"
python=/usr/bin/python3

[ -x "$convert_bin" ] || { echo "vexilo-convert not found at $convert_bin (build it first)" >&2; exit 2; }
for tool in optipng zopflipng pngquant; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 2; }
done
"$python" -c 'import PIL' 2>/dev/null || { echo "Pillow is missing (python3-pil)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
# The CPU time (user + system) of this shell's finished children, in milliseconds, into `cpu`.
ticks=$(getconf CLK_TCK)
children_cpu() { local stat; read -ra stat </proc/$BASHPID/stat; cpu=$(((stat[15] + stat[16]) * 1000 / ticks)); }
# Runs a command; prints its wall-clock time and its CPU time, in milliseconds.
timed() {
  local start end before cpu
  children_cpu
  before=$cpu
  start=$(now)
  "$@" >/dev/null 2>&1
  end=$(now)
  children_cpu
  echo $(((end - start) / 1000000)) $((cpu - before))
}
# A number of tenths written with one decimal.
tenths() { echo "$(($1 / 10)).$(($1 % 10))"; }
size() { stat -c %s "$1" 2>/dev/null || echo -; }

# The large pictures: the largest of ic1024 and ic512 of every icns file at the top of the corpus.
pictures=()
families=()
for f in "$shared"/corpus/icns/*.icns; do
  [ -f "$f" ] || continue
  slots="$("$convert_bin" "$f" --list 2>/dev/null | cut -d' ' -f1)"
  for slot in ic1024 ic512; do
    if grep -qx "$slot" <<<"$slots"; then
      name="$(basename "$f" .icns)_$slot"
      "$convert_bin" "$f" --slot "$slot" --png "$work/$name.png" >/dev/null 2>&1 && pictures+=("$name:$slot")
      [ "$slot" = ic1024 ] && families+=("$f")
      break
    fi
  done
done
[ ${#pictures[@]} -gt 0 ] || { echo "no large pictures found under $shared/corpus/icns" >&2; exit 2; }

printf '%-28s %9s %15s %15s %15s %15s %15s %15s %7s %11s\n' picture fast libpng-6 optipng-o2 zopflipng zopflipng-m pngquant optimize vs-zop x-opti
declare -A total
for entry in "${pictures[@]}"; do
  name="${entry%%:*}" slot="${entry##*:}"
  in="$work/$name.png" o="$work/$name"
  read -r t_pil _ <<<"$(timed "$python" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], compress_level=6)' "$in" "$o.pil.png")"
  read -r t_opti c_opti <<<"$(timed optipng -o2 -quiet -out "$o.opti.png" "$in")"
  read -r t_zop _ <<<"$(timed zopflipng -y "$in" "$o.zop.png")"
  read -r t_zopm _ <<<"$(timed zopflipng -m -y "$in" "$o.zopm.png")"
  read -r t_quant _ <<<"$(timed pngquant --force --output "$o.quant.png" "$in")"
  read -r t_vex c_vex <<<"$(timed "$convert_bin" "$in" --optimize --slot "$slot" --png "$o.vex.png")"
  row=("$(size "$in")")
  for pair in "pil:$t_pil" "opti:$t_opti" "zop:$t_zop" "zopm:$t_zopm" "quant:$t_quant" "vex:$t_vex"; do
    key="${pair%%:*}" ms="${pair##*:}" bytes="$(size "$o.$key.png")"
    row+=("$bytes/${ms}ms")
    total[$key.bytes]=$(( ${total[$key.bytes]:-0} + ${bytes/-/0} ))
    total[$key.ms]=$(( ${total[$key.ms]:-0} + ms ))
  done
  total[fast]=$(( ${total[fast]:-0} + $(size "$in") ))
  # Per cent and ratios to one decimal, in integer arithmetic.
  zop=$(size "$o.zop.png") vex=$(size "$o.vex.png")
  permille=$(((1000 * vex + zop / 2) / zop - 1000))
  sign=+; [ "$permille" -lt 0 ] && sign=- permille=$((-permille))
  wall=$(((10 * t_opti + t_vex / 2) / (t_vex > 0 ? t_vex : 1))) cpu=$(((10 * c_opti + c_vex / 2) / (c_vex > 0 ? c_vex : 1)))
  printf '%-28s %9s %15s %15s %15s %15s %15s %15s %6s%% %11s\n' "$name" "${row[@]}" "$sign$(tenths "$permille")" "$(tenths "$wall")/$(tenths "$cpu")"
done
printf '%-28s %9s' total "${total[fast]}"
for key in pil opti zop zopm quant vex; do printf ' %15s' "${total[$key.bytes]}/${total[$key.ms]}ms"; done
printf '\n\n'

# Pixels unchanged: each --optimize file against the picture it was written from.
"$python" - "$work" "${pictures[@]}" <<'PY'
import sys
from PIL import Image
work, bad = sys.argv[1], 0
for entry in sys.argv[2:]:
    name = entry.split(':')[0]
    a = Image.open(f'{work}/{name}.png').convert('RGBA').tobytes()
    b = Image.open(f'{work}/{name}.vex.png').convert('RGBA').tobytes()
    if a != b:
        bad += 1
        print(f'{name}: pixels differ')
print('every --optimize picture reads back identical (Pillow)' if not bad else f'{bad} differ')
PY

printf '\n%-28s %12s %12s %7s %10s %12s %12s %7s\n' family icns icns-opt ratio ms-opt ico ico-opt ratio
for f in "${families[@]}"; do
  name="$(basename "$f" .icns)" o="$work/fam_$(basename "$f" .icns)"
  "$convert_bin" "$f" --icns "$o.icns" --ico "$o.ico" >/dev/null 2>&1
  read -r ms _ <<<"$(timed "$convert_bin" "$f" --optimize --icns "$o.opt.icns" --ico "$o.opt.ico")"
  a=$(size "$o.icns") b=$(size "$o.opt.icns") c=$(size "$o.ico") d=$(size "$o.opt.ico")
  printf '%-28s %12s %12s %6s%% %10s %12s %12s %6s%%\n' "$name" "$a" "$b" $((100 * b / a)) "$ms" "$c" "$d" $((100 * d / c))
done
