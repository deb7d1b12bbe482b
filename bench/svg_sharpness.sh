#!/usr/bin/env bash
# How sharp the small sizes made from one SVG drawing are: the 16-, 32- and 48-pixel pictures of
# an .ico file, each against rsvg-convert -w N of the same drawing (the reference), in one run.
#
#   bench/svg_sharpness.sh [DRAWING.svg]    (a drawing with hairlines and small shapes by default)
#
# VEXILO_CONVERT names the program (default build/dev/src/cli/vexilo-convert).
#
# The rows:
#   vexilo rendered       vexilo-convert D.svg --ico-sizes 16,32,48 --ico OUT.ico
#   vexilo reduced        rsvg-convert -w 1024 D.svg, then vexilo-convert of that PNG with
#                         --fill-sizes --ico-sizes 16,32,48 (Create All Sizes' reduction)
#   ImageMagick           convert -background none D.svg -define icon:auto-resize=16,32,48 OUT.ico
# For each size: the mean and the largest difference of a channel (premultiplied RGBA, 0-255)
# from the reference, and the share of pixels that differ by more than one level.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
convert_bin="${VEXILO_CONVERT:-$root/build/dev/src/cli/vexilo-convert}"
magick="$(command -v convert-im6.q16 || command -v convert || true)"
[ -x "$convert_bin" ] || { echo "vexilo-convert not found at $convert_bin (build it first)" >&2; exit 2; }
for tool in rsvg-convert icotool /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 2; }
done
[ -n "$magick" ] || { echo "ImageMagick is missing (scripts/install-deps)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
drawing="$work/drawing.svg"
if [ $# -ge 1 ]; then
  cp "$1" "$drawing"
else
  cat >"$drawing" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="3" y="3" width="58" height="58" rx="12" fill="#1f5fbf"/>
  <rect x="3.5" y="3.5" width="57" height="57" rx="11.5" fill="none" stroke="#0a2a5a" stroke-width="1"/>
  <circle cx="32" cy="30" r="15" fill="#ffcc33"/>
  <path d="M17 30h30M32 15v30" stroke="#7a4d00" stroke-width="1.5"/>
  <path d="M10 52L54 52" stroke="#fff" stroke-width="2"/>
  <path d="M12 12L22 22" stroke="#fff" stroke-width="0.75"/>
</svg>
SVG
fi

mkdir -p "$work/ref" "$work/rendered" "$work/reduced" "$work/magick"
for n in 16 32 48; do rsvg-convert -w "$n" -o "$work/ref/$n.png" "$drawing" || exit 1; done
"$convert_bin" "$drawing" --ico-sizes 16,32,48 --ico "$work/rendered.ico" >/dev/null || exit 1
rsvg-convert -w 1024 -o "$work/big.png" "$drawing" || exit 1
"$convert_bin" "$work/big.png" --fill-sizes --ico-sizes 16,32,48 --ico "$work/reduced.ico" >/dev/null || exit 1
"$magick" -background none "$drawing" -define icon:auto-resize=16,32,48 "$work/magick.ico" || exit 1
for row in rendered reduced magick; do icotool -x -o "$work/$row" "$work/$row.ico" || exit 1; done

/usr/bin/python3 - "$work" <<'PY'
import glob, os, sys
from PIL import Image
work = sys.argv[1]

def premultiplied(path):
    im = Image.open(path).convert('RGBA')
    return [tuple(c * p[3] // 255 for c in p[:3]) + (p[3],) for p in im.getdata()], im.size

rows = [('vexilo rendered', 'rendered'), ('vexilo reduced', 'reduced'), ('ImageMagick', 'magick')]
print('%-16s %s' % ('', ''.join('%-26s' % ('%6d px' % n) for n in (16, 32, 48))))
print('%-16s %s' % ('', ''.join('%-26s' % '       mean  max  >1 level' for n in (16, 32, 48))))
for label, folder in rows:
    cells = []
    for n in (16, 32, 48):
        found = glob.glob(os.path.join(work, folder, '*_%dx%dx*.png' % (n, n)))
        if not found:
            cells.append('%-26s' % 'missing')
            continue
        ours, size = premultiplied(found[0])
        ref, _ = premultiplied(os.path.join(work, 'ref', '%d.png' % n))
        diffs = [abs(a - b) for p, q in zip(ours, ref) for a, b in zip(p, q)]
        off = sum(1 for p, q in zip(ours, ref) if max(abs(a - b) for a, b in zip(p, q)) > 1)
        cells.append('%-26s' % ('%11.2f %4d %6.1f %%' % (sum(diffs) / len(diffs), max(diffs), 100.0 * off / len(ours))))
    print('%-16s %s' % (label, ''.join(cells)))
PY
