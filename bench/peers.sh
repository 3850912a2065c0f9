#!/usr/bin/env bash
# emblem against icns2png on the same files, whole processes timed side by
# side with hyperfine: RUNS runs of each command per case, the ratio of the
# medians (below 1: emblem is faster). Installs what it needs for
# benchmarking only. Usage: bench/peers.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}

missing=()
for package in icnsutils hyperfine; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
scripts/setup normal >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
emblem=$PWD/build/emblem
build/bench/make_peer_files "$work/files"
cp examples/sample.icns "$work/files/sample.icns"
cores=$(nproc)
cd "$work"
mkdir -p out

# ratio NAME COMMAND_A COMMAND_B: the median of A's times over the median of
# B's. hyperfine runs all of A before B, and these machines drift within a
# case, so the runs are taken in five alternating rounds.
ratio() {
  local name=$1 a=$2 b=$3 round
  for round in 1 2 3 4 5; do
    hyperfine -N -w 2 -r $(( (runs + 4) / 5 )) --export-json "$work/case-$round.json" "$a" "$b" >/dev/null 2>&1
  done
  /usr/bin/python3 - "$name" "$work"/case-?.json <<'PYTHON'
import json, statistics, sys
name, paths = sys.argv[1], sys.argv[2:]
times = [[], []]
for path in paths:
    for i, result in enumerate(json.load(open(path))["results"]):
        times[i] += result["times"]
a, b = (statistics.median(t) * 1000 for t in times)
print(f"| {name} | {a:.2f} ms | {b:.2f} ms | {a / b:.2f} |")
PYTHON
}

echo "| case | emblem | icns2png | emblem / icns2png |"
echo "|---|---|---|---|"
while read -r name file size; do
  ratio "$name" "$emblem convert -o out/$name.png files/$file" "icns2png -x -s ${size}x$size -d 32 -o out files/$file"
done <<'CASES'
16x16-run-length small.icns 16
128x128-it32 it32.icns 128
128x128-it32-short-packets-only worst-it32.icns 128
512x512-PNG-art art-512.icns 512
256x256-PNG png-256.icns 256
256x256-JPEG-2000 jpeg2000-256.icns 256
512x512-JPEG-2000 jpeg2000-512.icns 512
CASES
ratio "info, no JPEG 2000" "$emblem info files/batch/file0.icns" "icns2png -l files/batch/file0.icns"
ratio "info, with JPEG 2000" "$emblem info -j 0 files/sample.icns" "icns2png -l files/sample.icns"

# The batch: every picture of 50 files, on every core; icns2png in as many
# processes, largest files first.
ls -S files/batch/*.icns > batch.list
hyperfine -N -w 1 -r 10 --export-json "$work/batch.json" \
  --prepare "sh -c 'rm -rf out/e out/i; mkdir -p out/i'" \
  "$emblem convert --all -j 0 -o out/e $(tr '\n' ' ' < batch.list)" \
  "sh -c 'xargs -P $cores -n 1 icns2png -x -o out/i < batch.list'" >/dev/null 2>&1
rm -rf out/e out/i; mkdir -p out/i
"$emblem" convert --all -o out/e $(cat batch.list)
xargs -P "$cores" -n 1 icns2png -x -o out/i < batch.list >/dev/null
/usr/bin/python3 - "$work/batch.json" "$(ls out/e | wc -l)" "$(ls out/i | wc -l)" "$cores" <<'PYTHON'
import json, sys
path, e, i, cores = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
a, b = (r["median"] for r in json.load(open(path))["results"])
print(f"| batch, 50 files, every picture, {cores} cores | {e / a:.0f} pictures/s | {i / b:.0f} pictures/s | {(b / i) / (a / e):.2f} times the rate |")
PYTHON
