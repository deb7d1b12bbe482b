#!/usr/bin/env bash
# Thumbnails of the corpus at 128 and 256 pixels, by vexilo-thumbnailer and by the desktop's other
# thumbnailers, one run each, side by side: per tool and size, the files thumbnailed and refused,
# the median and the slowest milliseconds a file (the whole process, as the file manager runs it).
#
#   bench/thumbnails.sh
#
# VEXILO_THUMBNAILER names the program (default build/dev/src/thumbnailer/vexilo-thumbnailer),
# VEXILO_SHARED_DIR the folder holding corpus/ (default ../shared beside the project).
#
# What each row runs for one input file:
#   vexilo                vexilo-thumbnailer -s SIZE IN OUT.png (every file below)
#   gdk-pixbuf            gdk-pixbuf-thumbnailer -s SIZE IN OUT.png (icns and .ico: its loaders)
#   icoextract+gdk-pixbuf icoextract IN TMP.ico, then gdk-pixbuf-thumbnailer on it (executables)
# "both" rows: the files vexilo and the peer both thumbnailed, each tool's median and slowest.
# The executables include a 10 MB one: a corpus program with 10 MB of data appended (an overlay,
# as installers carry their payload), made in the temporary folder.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
program="${VEXILO_THUMBNAILER:-$root/build/dev/src/thumbnailer/vexilo-thumbnailer}"
corpus="${VEXILO_SHARED_DIR:-$root/../shared}/corpus"
[ -x "$program" ] || { echo "vexilo-thumbnailer not found at $program (build it first)" >&2; exit 2; }
for tool in gdk-pixbuf-thumbnailer icoextract; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 2; }
done
[ -d "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
big="$work/padded-10MB.exe"
cat "$corpus/exe/generated/mingw64_icons_bitmaps.exe" > "$big"
head -c 10485760 /dev/urandom >> "$big"

/usr/bin/python3 - "$program" "$corpus" "$work" "$big" <<'PY'
import glob, os, statistics, subprocess, sys, time
program, corpus, work, big = sys.argv[1:]
files = lambda *patterns: sorted(f for p in patterns for f in glob.glob(os.path.join(corpus, p), recursive=True) if os.path.isfile(f))
icons = files("icns/**/*.icns", "ico/**/*.ico")
exes = files("exe/**/*.exe", "exe/**/*.dll") + [big]
mac = files("macbinary/**/*.bin", "rsrc/**/*.rsrc", "appledouble/**/*", "applesingle/**/*")
out = os.path.join(work, "out.png")

def timed(commands):
    if os.path.exists(out): os.remove(out)
    start = time.perf_counter()
    ok = all(subprocess.run(c, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30).returncode == 0 for c in commands)
    return (time.perf_counter() - start) * 1000, ok and os.path.exists(out) and os.path.getsize(out) > 0

tools = {
    "vexilo": (icons + exes + mac, lambda f, s: [[program, "-s", str(s), f, out]]),
    "gdk-pixbuf": (icons, lambda f, s: [["gdk-pixbuf-thumbnailer", "-s", str(s), f, out]]),
    "icoextract+gdk-pixbuf": (exes, lambda f, s: [["icoextract", f, work + "/x.ico"], ["gdk-pixbuf-thumbnailer", "-s", str(s), work + "/x.ico", out]]),
}
print(f"{len(icons)} icns and .ico files, {len(exes)} executables (one of 10 MB), {len(mac)} Macintosh containers\n")
print("| tool | size | files | thumbnailed | refused | median ms | slowest ms |")
print("|---|---|---|---|---|---|---|")
results = {}
for size in (128, 256):
    for name, (inputs, command) in tools.items():
        results[name, size] = {f: timed(command(f, size)) for f in inputs}
        r = results[name, size]
        ms = [t for t, _ in r.values()]
        done = sum(ok for _, ok in r.values())
        print(f"| {name} | {size} | {len(r)} | {done} | {len(r) - done} | {statistics.median(ms):.1f} | {max(ms):.1f} |")
    for peer in ("gdk-pixbuf", "icoextract+gdk-pixbuf"):
        both = [f for f, (_, ok) in results[peer, size].items() if ok and results["vexilo", size][f][1]]
        if not both: continue
        for name in ("vexilo", peer):
            ms = [results[name, size][f][0] for f in both]
            print(f"| {name}, both | {size} | {len(both)} | {len(both)} | 0 | {statistics.median(ms):.1f} | {max(ms):.1f} |")
slow = sorted(((t, f) for (name, size), r in results.items() if name == "vexilo" for f, (t, _) in r.items()), reverse=True)[:3]
print("\nslowest for vexilo:", ", ".join(f"{os.path.relpath(f, corpus) if f.startswith(corpus) else os.path.basename(f)} {t:.1f} ms" for t, f in slow))
PY
