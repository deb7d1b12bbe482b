#!/usr/bin/env bash
# Includes point down the levels only: each source folder may include the folders below it that it
# names in the table and nothing else. Prints every include that points elsewhere.
set -euo pipefail
src="$1/src"
declare -A allowed=(
  [core]="core"
  [codecs]="core codecs"
  [imageops]="core imageops"
  [flows]="core codecs flows"
  [mac]="core codecs flows imageops mac"
  [win]="core codecs flows win"
  [formats]="core codecs flows imageops mac win formats"
  [ui]="core codecs flows imageops mac win formats ui"
  [cli]="core codecs flows imageops mac win formats cli"
  [thumbnailer]="core codecs flows imageops mac win formats thumbnailer"
  [app]="ui app"
)
status=0
for folder in "$src"/*/; do
  name=$(basename "$folder")
  [ -n "${allowed[$name]+set}" ] || { echo "src/$name has no level"; status=1; continue; }
  while IFS=: read -r file included; do
    case " ${allowed[$name]} " in *" $included "*) ;; *) echo "${file#"$1/"} includes $included/"; status=1 ;; esac
  done < <(grep -roE '#include "[a-z_]+/' "$folder" | sed -E 's|#include "([a-z_]+)/|\1|')
done
exit $status
