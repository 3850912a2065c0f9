#!/usr/bin/env bash
# emblem create against the peers' writers on the same inputs: a real
# ten-slot iconset (made from the real file with the largest ic10 by
# emblem convert --iconset) and its 1024 x 1024 master with --from. Time as
# bench/peers.sh measures it (medians of RUNS runs in five alternating
# rounds, the spread of the rounds), and bytes by group of kinds: the PNG
# kinds, the run-length kinds with their masks, the rest. The peers: png2icns
# (icnsutils), Pillow's Image.save(format="ICNS"), and png2icons run with
# node from its packed package (never installed). Called by bench/peers.sh;
# alone: bench/create-peers.sh RUNS (after bench/peers.sh fetched the files).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
scripts/install-deps icnsutils hyperfine python3-pil
command -v npm >/dev/null || scripts/install-deps npm
scripts/setup normal >/dev/null
emblem=$PWD/build/emblem
real=$PWD/build/bench-real-files
[ -f "$real/.fetched" ] || { echo "create-peers: run bench/peers.sh first, which fetches the real files" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
big=$(for file in "$real"/*.icns; do "$emblem" info --json "$file"; done | /usr/bin/python3 -c '
import json, sys
print(max(((item["bytes"] or 0, line["file"]) for line in map(json.loads, sys.stdin)
           for item in line["items"] if item["type"] == "ic10" and item["format"] == "PNG"))[1])')
"$emblem" convert --iconset "$big" -o "$work/" 2>/dev/null
set=$(ls -d "$work"/*.iconset)
mv "$set" "$work/App.iconset"
set=$work/App.iconset
master=$set/icon_512x512@2x.png
(cd "$work" && npm pack --silent --ignore-scripts png2icons@2.0.1 >/dev/null && mkdir -p node_modules/png2icons &&
 tar xzf png2icons-2.0.1.tgz -C node_modules/png2icons --strip-components=1)
cd "$work"
mkdir -p out
cat > pillow_save.py <<'PYTHON'
import sys
from PIL import Image
out, master, *others = sys.argv[1:]
Image.open(master).save(out, format="ICNS", append_images=[Image.open(p) for p in others])
PYTHON
cat > png2icons_save.js <<'JS'
const fs = require('fs'), png2icons = require('png2icons');
fs.writeFileSync(process.argv[2], png2icons.createICNS(fs.readFileSync(process.argv[3]), png2icons.BICUBIC, 0));
JS
# png2icns takes one file a pixel size: the iconset's distinct sizes.
distinct="$set/icon_16x16.png $set/icon_32x32.png $set/icon_128x128.png $set/icon_256x256.png $set/icon_512x512.png $master"

source_ratio() { sed -n '/^ratio() {/,/^}/p' "$OLDPWD/bench/peers.sh"; }
eval "$(source_ratio)"

echo "Inputs: $(ls "$set" | wc -l) iconset files from $(basename "$big"); the master $(basename "$master")."
echo
echo "| case | emblem | other | emblem / other | spread | target |"
echo "|---|---|---|---|---|---|"
ratio "iconset, against png2icns (its six sizes)" 0.5 "$emblem create -o out/e.icns $set" "png2icns out/p.icns $distinct"
ratio "iconset, against Pillow (append_images)" 0.5 "$emblem create -o out/e.icns $set" \
  "/usr/bin/python3 pillow_save.py out/pil.icns $master $(echo "$set"/*.png)"
ratio "1024 master, --from, against Pillow" 0.5 "$emblem create --from $master -o out/ef.icns" \
  "/usr/bin/python3 pillow_save.py out/pilf.icns $master"
ratio "1024 master, --from, against png2icons" 0.5 "$emblem create --from $master -o out/ef.icns" \
  "node png2icons_save.js out/p2i.icns $master"

"$emblem" create -o out/e.icns "$set"
"$emblem" create --from "$master" -o out/ef.icns
"$emblem" create --smallest -o out/es.icns "$set"
"$emblem" create --smallest --from "$master" -o out/efs.icns
png2icns out/p.icns $distinct >/dev/null
/usr/bin/python3 pillow_save.py out/pil.icns "$master" "$set"/*.png
/usr/bin/python3 pillow_save.py out/pilf.icns "$master"
node png2icons_save.js out/p2i.icns "$master"
echo
echo "| file | bytes | PNG kinds | run-length kinds and masks | ARGB | JPEG 2000 kinds and the rest |"
echo "|---|---|---|---|---|---|"
/usr/bin/python3 - out/e.icns out/es.icns out/p.icns out/pil.icns out/ef.icns out/efs.icns out/pilf.icns out/p2i.icns <<'PYTHON'
import struct, sys
names = {"out/e.icns": "emblem, iconset", "out/es.icns": "emblem --smallest, iconset", "out/p.icns": "png2icns, iconset",
         "out/pil.icns": "Pillow, iconset", "out/ef.icns": "emblem --from", "out/efs.icns": "emblem --smallest --from",
         "out/pilf.icns": "Pillow, master", "out/p2i.icns": "png2icons, master"}
for path in sys.argv[1:]:
    data = open(path, "rb").read()
    groups = {"png": [0, []], "rle": [0, []], "argb": [0, []], "rest": [0, []]}
    at = 8
    while at + 8 <= len(data):
        kind, length = data[at:at + 4].decode("latin-1"), struct.unpack(">I", data[at + 4:at + 8])[0]
        payload = data[at + 8:at + length]
        group = ("png" if payload[:8] == b"\x89PNG\r\n\x1a\n" else "argb" if payload[:4] == b"ARGB" else
                 "rle" if kind in ("is32", "il32", "ih32", "it32", "s8mk", "l8mk", "h8mk", "t8mk") else "rest")
        groups[group][0] += length
        groups[group][1].append(kind.strip())
        at += max(length, 8)
    cells = [f"{g[0]:,} ({' '.join(g[1])})" if g[1] else "—" for g in groups.values()]
    print(f"| {names[path]} | {len(data):,} | " + " | ".join(cells) + " |")
PYTHON
