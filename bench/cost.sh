#!/usr/bin/env bash
# emblem's cost as a file grows: the time and peak memory of whole runs over
# crafted files of N elements, and the exponent k of the fit time ~ N^k
# (1 is linear, 2 the square), and the peak memory each element adds.
# Series: info of N tiny elements (9-byte
# "ICN#"), of N nested "slct" families each holding a mask, of N tiny
# elements before a damaged one (salvage), and convert --all of N "ics#"
# pictures. Usage: bench/cost.sh [LARGEST]   (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
largest=${1:-1000000}

scripts/install-deps time python3
scripts/setup normal emblem >/dev/null
emblem=$PWD/build/emblem
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_file() {  # KIND N FILE
  python3 - "$@" <<'PY'
import struct, sys
kind, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def element(type, payload):
    return type + struct.pack('>I', len(payload) + 8) + payload
one = {'tiny': element(b'ICN#', b'\0'), 'families': element(b'slct', element(b's8mk', b'\0')),
       'salvage': element(b'ICN#', b'\0'), 'pictures': element(b'ics#', bytes(64))}[kind]
body = one * n + (b'ICN#\0\0\0\0' if kind == 'salvage' else b'')
open(out, 'wb').write(b'icns' + struct.pack('>I', (8 + len(body)) & 0xFFFFFFFF) + body)
PY
}

# series NAME KIND COMMAND... (FILE is appended): a row for each N, then the fit.
series() {
  local name=$1 kind=$2; shift 2
  local rows=()
  echo "$name"
  printf '  %10s  %10s  %9s  %10s\n' N bytes seconds "peak MB"
  for n in 1000 10000 100000 1000000; do
    [ "$n" -le "$largest" ] || break
    make_file "$kind" "$n" "$work/f.icns"
    rm -rf "$work/out"
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" "$work/f.icns" >/dev/null 2>&1 || true
    read -r seconds kb < <(tail -n 1 "$work/time")
    printf '  %10d  %10d  %9.2f  %10.1f\n' "$n" "$(stat -c %s "$work/f.icns")" "$seconds" "$(awk -v kb="$kb" 'BEGIN { print kb / 1024 }')"
    rows+=("$n $seconds $kb")
  done
  printf '%s\n' "${rows[@]}" | python3 -c '
import math, sys
points = [tuple(map(float, line.split())) for line in sys.stdin if line.strip()]
points = [(n, max(t, 0.005), kb) for n, t, kb in points if n >= 10000] or points
def slope(values):
    xs, ys = [math.log(n) for n, _ in values], [math.log(v) for _, v in values]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / (sum((x - mx) ** 2 for x in xs) or 1)
(n0, _, kb0), (n, _, kb) = points[-2], points[-1]
print(f"  fit from N = 10,000: time ~ N^{slope([(n, t) for n, t, _ in points]):.2f}; "
      f"peak memory {(kb - kb0) * 1024 / (n - n0):.0f} bytes an element more from N = {int(n0):,} to {int(n):,}")
'
}

series "info, tiny elements" tiny "$emblem" info
series "info, nested families" families "$emblem" info
series "info, tiny elements before a damaged one" salvage "$emblem" info
[ "$largest" -gt 100000 ] && largest=100000  # a file a picture is written
series "convert --all, pictures" pictures "$emblem" convert --all --numbered -o "$work/out/"
