#!/usr/bin/env bash
# emblem create against the peers' writers and against its floors, on four
# masters it draws itself (bench/draw_masters.py: a photo-like gradient with
# soft alpha, flat art with hard edges, a sparse icon, a noisy one) and the
# ten-slot iconset Pillow's LANCZOS makes of each. emblem create works on
# one thread: it is timed pinned to one core (taskset -c 0) and free on all
# of them; the peers run as they do. Time as bench/peers.sh measures it
# (medians of RUNS runs in five alternating rounds, the spread of the
# rounds); the floors are bench/create_floor's. Bytes: the PNG kinds of
# --smallest against the fewest of zopflipng, optipng -o7 and advpng -z4 on
# each of its PNG elements, RGBA kept. Peak memory against the lowest
# peer's, and of an 8192 x 8192 master. The peers: png2icns (icnsutils),
# Pillow's Image.save(format="ICNS"), and png2icons run with node from its
# packed package (never installed). Called by bench/peers.sh; alone:
# bench/create-peers.sh [RUNS].
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
scripts/install-deps icnsutils hyperfine python3-pil zopfli optipng advancecomp util-linux time
command -v npm >/dev/null || scripts/install-deps npm
scripts/setup normal >/dev/null
emblem=$PWD/build/emblem
floor=$PWD/build/bench/create_floor
bench=$PWD/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$bench/draw_masters.py" "$work"
npm pack --silent --ignore-scripts png2icons@2.0.1 >/dev/null && mkdir -p node_modules/png2icons &&
  tar xzf png2icons-2.0.1.tgz -C node_modules/png2icons --strip-components=1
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
eval "$(sed -n '/^ratio() {/,/^}/p' "$bench/peers.sh")"
cores=$(nproc)
one="taskset -c 0"

echo "Masters: photo, flat, sparse and noisy, 1024 x 1024, each with its ten-slot iconset; $cores cores, emblem pinned to one (1 core) or free (all)."
echo
echo "| case | emblem | other | emblem / other | spread | target |"
echo "|---|---|---|---|---|---|"
for master in photo flat sparse noisy; do
  set=$master.iconset
  # png2icns takes one file a pixel size: the iconset's distinct sizes.
  distinct="$set/icon_16x16.png $set/icon_32x32.png $set/icon_128x128.png $set/icon_256x256.png $set/icon_512x512.png $set/icon_512x512@2x.png"
  # Pillow takes one file a size too, the largest first.
  pillow="$set/icon_512x512@2x.png $set/icon_16x16.png $set/icon_32x32.png $set/icon_32x32@2x.png $set/icon_128x128.png $set/icon_256x256.png $set/icon_256x256@2x.png"
  pngs="$set/icon_16x16@2x.png $set/icon_32x32@2x.png $set/icon_128x128.png $set/icon_256x256.png $set/icon_512x512.png $set/icon_128x128@2x.png $set/icon_256x256@2x.png $set/icon_512x512@2x.png"
  ratio "$master iconset, 1 core, against png2icns" 0.5 "$one $emblem create -o out/e.icns $set" "png2icns out/p.icns $distinct"
  ratio "$master iconset, all, against png2icns" 0.5 "$emblem create -o out/e.icns $set" "png2icns out/p.icns $distinct"
  ratio "$master iconset, against Pillow" 0.5 "$emblem create -o out/e.icns $set" "/usr/bin/python3 pillow_save.py out/pil.icns $pillow"
  ratio "$master iconset, against its floor (check each stored PNG)" 2.0 "$emblem create -o out/e.icns $set" "$floor check $pngs"
  ratio "$master --from, 1 core, against Pillow" 1.0 "$one $emblem create --from $master.png -o out/ef.icns" \
    "/usr/bin/python3 pillow_save.py out/pilf.icns $master.png"
  ratio "$master --from, all, against Pillow" 0.5 "$emblem create --from $master.png -o out/ef.icns" \
    "/usr/bin/python3 pillow_save.py out/pilf.icns $master.png"
  ratio "$master --from, against png2icons" 0.5 "$emblem create --from $master.png -o out/ef.icns" \
    "node png2icons_save.js out/p2i.icns $master.png"
  ratio "$master --from, against its floor (decode, resize, encode)" - "$emblem create --from $master.png -o out/ef.icns" \
    "$floor from $master.png"
  # A minute and more a run on the photo: one run a round, no warm-up.
  warmups=0 runs=5 ratio "$master --smallest iconset, against its floor (encode each picture once)" 1.2 \
    "$emblem create --smallest -o out/es.icns $set" "$floor smallest $pngs"
done

# Peak memory: the median of 5 runs' largest resident set, in KB, as GNU
# time reads it (a process forked from a small one, so that its figure is
# its own).
peak() {
  for _ in 1 2 3 4 5; do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; done | sort -n | sed -n 3p
}
memory() {
  local name=$1 target=$2 mine=$3; shift 3
  local lowest=
  for other in "$@"; do
    local kb; kb=$(peak $other)
    if [ -z "$lowest" ] || [ "$kb" -lt "$lowest" ]; then lowest=$kb; fi
  done
  local e; e=$(peak $mine)
  /usr/bin/python3 -c "
import sys
e, low, target = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
print(f'| peak memory, {sys.argv[4]}, against the lowest peer | {e / 1024:.1f} MB | {low / 1024:.1f} MB | {e / low:.2f} | | ≤ {target}{\" yes\" if e / low <= float(target) else \" NO\"} |')" \
    "$e" "$lowest" "$target" "$name"
}
for master in photo flat sparse noisy; do
  set=$master.iconset
  memory "$master iconset" 1.0 "$emblem create -o out/e.icns $set" \
    "png2icns out/p.icns $set/icon_16x16.png $set/icon_32x32.png $set/icon_128x128.png $set/icon_256x256.png $set/icon_512x512.png $set/icon_512x512@2x.png" \
    "/usr/bin/python3 pillow_save.py out/pil.icns $set/icon_512x512@2x.png $set/icon_16x16.png $set/icon_32x32.png $set/icon_32x32@2x.png $set/icon_128x128.png $set/icon_256x256.png $set/icon_256x256@2x.png"
  memory "$master --from" 1.0 "$emblem create --from $master.png -o out/ef.icns" \
    "/usr/bin/python3 pillow_save.py out/pilf.icns $master.png" "node png2icons_save.js out/p2i.icns $master.png"
done
big=$(peak "$emblem" create --from photo-8192.png -o out/big.icns)
pil=$(peak /usr/bin/python3 pillow_save.py out/pilbig.icns photo-8192.png)
echo "| peak memory, an 8192 x 8192 master, --from, against Pillow | $((big / 1024)) MB | $((pil / 1024)) MB | $(/usr/bin/python3 -c "print(f'{$big / $pil:.2f}')") | | ≤ 400 MB$([ "$big" -le $((400 * 1024)) ] && echo ' yes' || echo ' NO') |"

# The bytes of --smallest's PNG elements against the fewest the three
# optimisers make of each, the colour type kept RGBA.
echo
echo "| master | --smallest PNG kinds | fewest of zopflipng, optipng -o7, advpng -z4 | ratio | target |"
echo "|---|---|---|---|---|"
for master in photo flat sparse noisy; do
  "$emblem" create --smallest -o out/es.icns "$master.iconset"
  rm -rf out/elements && mkdir -p out/elements
  /usr/bin/python3 - out/es.icns out/elements <<'PYTHON'
import struct, sys
data, at, n = open(sys.argv[1], "rb").read(), 8, 0
while at + 8 <= len(data):
    kind, length = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
    if data[at + 8:at + 16] == b"\x89PNG\r\n\x1a\n":
        open(f"{sys.argv[2]}/{n:02d}.png", "wb").write(data[at + 8:at + length])
        n += 1
    at += max(length, 8)
PYTHON
  ours=0 fewest=0
  declare -A floors=()
  for png in out/elements/*.png; do
    size=$(stat -c %s "$png")
    ours=$((ours + size))
    # ic08 and ic13 of one picture are the same bytes: optimised once.
    sum=$(md5sum < "$png")
    if [ -n "${floors[$sum]:-}" ]; then fewest=$((fewest + floors[$sum])); continue; fi
    best=
    zopflipng -y "$png" "$png.z.png" >/dev/null 2>&1 || true
    optipng -quiet -o7 -nc -nb -np -out "$png.o.png" "$png" >/dev/null 2>&1 || true
    cp "$png" "$png.a.png" && advpng -q -z -4 "$png.a.png" >/dev/null 2>&1 || true
    for made in "$png".?.png; do
      # RGBA kept: colour type 6 at byte 25.
      [ -f "$made" ] && [ "$(od -An -tu1 -j25 -N1 "$made" | tr -d ' ')" = 6 ] || continue
      made_size=$(stat -c %s "$made")
      if [ -z "$best" ] || [ "$made_size" -lt "$best" ]; then best=$made_size; fi
    done
    floors[$sum]=${best:-$size}
    fewest=$((fewest + floors[$sum]))
  done
  /usr/bin/python3 -c "
import sys
ours, fewest = int(sys.argv[1]), int(sys.argv[2])
print(f'| {sys.argv[3]} | {ours:,} | {fewest:,} | {ours / fewest:.3f} | ≤ 1.03{\" yes\" if ours / fewest <= 1.03 else \" NO\"} |')" "$ours" "$fewest" "$master"
done
