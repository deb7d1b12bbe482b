#!/usr/bin/env bash
# Runs vexilo-convert --check --json over every file of the shared corpus (its decoded references
# and tools left out) and prints the findings counted by rule, with one example file each.
# bench/doctor_corpus.sh [vexilo-convert] [corpus folder]   (not run by CI)
set -euo pipefail
cd "$(dirname "$0")/.."
convert="${1:-build/dev/src/cli/vexilo-convert}"
corpus="${2:-${VEXILO_SHARED_DIR:-$(cd .. && pwd)/shared}/corpus}"
find "$corpus" -type f ! -path "*/expected/*" ! -path "*/tools/*" ! -name MANIFEST.md -print0 | sort -z |
  xargs -0 -n 50 "$convert" --check --json 2>/dev/null |
  python3 -c '
import json, sys
counts, examples, files, clean = {}, {}, 0, 0
for line in sys.stdin:
    record = json.loads(line)
    files += 1
    clean += not record["findings"]
    for f in record["findings"]:
        key = (f["rule"], f["severity"])
        counts[key] = counts.get(key, 0) + 1
        examples.setdefault(key, record["file"].split("/corpus/", 1)[-1])
print(f"{files} files, {clean} without findings")
print("%-20s %-12s %5s  %s" % ("rule", "severity", "files", "example"))
for (rule, severity), n in sorted(counts.items(), key=lambda kv: -kv[1]):
    print("%-20s %-12s %5d  %s" % (rule, severity, n, examples[(rule, severity)]))
' || true
