#!/usr/bin/env bash
# What a row of a result held whole in memory costs the driver: the peak
# resident memory of a host process (query_bench.h: hm, hma, hmb, hmi, hmf) that
# runs SELECT a, b, s FROM hm ORDER BY a LIMIT 2000000000 (its own LIMIT
# holds it whole) and reads every row (hm), then browses every row by its
# integer a (hma), its integer b of a thousand rows a value (hmb), or its
# text s (hmi), or filters on a with bounds every row meets and browses by
# a (hmf),
# over N rows and over one row: the difference over N - 1 is the cost of a
# row. hm's columns are a INT NOT NULL PRIMARY KEY, b INT NOT NULL and
# s VARCHAR(W) utf8mb4 NOT NULL, each s ten characters of ASCII whatever W,
# for each declared width W given.
#   bench/driver/held_memory.sh ROUNDS [--rows N] [--widths W,W...] [--driver VXMYSQL_SO]
# A release build (no sanitizers); a server of its own. N is 1,000,000 by
# default (at most 99,999,999), the widths 20,40,100 (each at most 16,383).
# It prints the raw lines and, per width and measure, the medians of the two
# peaks and the bytes a row.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
usage() { echo "usage: held_memory.sh ROUNDS [--rows N] [--widths W,W...] [--driver VXMYSQL_SO]" >&2; exit 2; }
[[ ${1:-} =~ ^[1-9][0-9]?$ ]] || usage
rounds=$1
shift
rows=1000000 widths=20,40,100 driver=
while (($#)); do
  case $1 in
    --rows) [[ ${2:-} =~ ^[1-9][0-9]{0,7}$ ]] || usage; rows=$2; shift 2 ;;
    --widths) [[ ${2:-} =~ ^[1-9][0-9]{0,4}(,[1-9][0-9]{0,4})*$ ]] || usage; widths=$2; shift 2 ;;
    --driver) [[ -f ${2:-} ]] || usage; driver=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    *) usage ;;
  esac
done
IFS=, read -r -a width_list <<<"$widths"
for w in "${width_list[@]}"; do ((w <= 16383)) || usage; done
# shellcheck source=scripts/build_jobs.sh
source "$root/scripts/build_jobs.sh"
vx_build_jobs held_memory.sh 2

build=$root/build/release
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_SANITIZE=OFF -DVX_TESTS=ON -DVX_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target query_bench vxmysql standin_host
bench=$build/bench/driver/query_bench
driver=${driver:-$build/mysql/vxmysql.so} host=$build/tests/host/libstandin_host.so

out=$(mktemp -d "${TMPDIR:-/tmp}/vxheldmemory.XXXXXXXX")
# shellcheck source=bench/driver/bench_harness.sh
source "$root/bench/driver/bench_harness.sh"
bench_server_start held_memory.sh ""

measures=(hm hma hmb hmi hmf)
# The peaks of one measure over the rows now in hm, as "PEAK measure/W/rows KB".
run_measure() {
  local m=$1 log=$out/$1.log
  if ! "$bench" "$driver" "$host" "$m" >"$log" 2>&1; then
    grep -E '^query_bench:' "$log" >&2 || tail -n 3 "$log" >&2
    echo "FAILED $m/$width/$count" >>"$out/raw.txt"
    return
  fi
  awk -v k="$m/$width/$count" '$1 == "PEAK" { print "PEAK", k, $3 } $1 == "RESULT" { print "ROWS", k, $6 }' \
    "$log" >>"$out/raw.txt"
}

for width in "${width_list[@]}"; do
  echo "width $width: loading $rows rows"
  bench_client -e "DROP TABLE IF EXISTS hm; CREATE TABLE hm (a INT NOT NULL PRIMARY KEY, b INT NOT NULL,
    s VARCHAR($width) CHARACTER SET utf8mb4 NOT NULL) ENGINE=InnoDB
    SELECT seq AS a, seq % 1000 AS b, LEFT(MD5(seq), LEAST(10, $width)) AS s FROM seq_1_to_$rows" >/dev/null
  count=$rows
  bench_rounds "$rounds"
  bench_client -e "DELETE FROM hm WHERE a > 1" >/dev/null
  count=1
  bench_rounds "$rounds"
done
stop_server

echo "raw lines ($out/raw.txt):"
cat "$out/raw.txt"
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
peak() { awk -v k="$1" '$1 == "PEAK" && $2 == k { print $3 }' "$out/raw.txt" | median; }
bad=0
{
  echo
  echo "medians of $rounds round(s), $rows rows against one; driver $driver"
  printf '%-7s %-8s %12s %12s %12s\n' width measure "peak MB" "1 row MB" "bytes a row"
  for width in "${width_list[@]}"; do
    for m in "${measures[@]}"; do
      full=$(peak "$m/$width/$rows") one=$(peak "$m/$width/1")
      printf '%-7s %-8s %12s %12s %12s\n' "$width" "$m" "$(awk -v k="$full" 'BEGIN { printf "%.1f", k / 1024 }')" \
        "$(awk -v k="$one" 'BEGIN { printf "%.1f", k / 1024 }')" \
        "$(awk -v a="$full" -v b="$one" -v n="$rows" 'BEGIN { if (n > 1) printf "%.0f", (a - b) * 1024 / (n - 1); else print "nan" }')"
      got=$(awk -v k="$m/$width/$rows" '$1 == "ROWS" && $2 == k { print $3 }' "$out/raw.txt" | sort -u | tr '\n' ' ')
      [[ $got == "$rows " ]] || { echo "ROWS MISMATCH: $m, width $width read $got" >&2; bad=1; }
    done
  done
  echo "hm: read whole; then browsed by a (hma), by b (hmb), by s (hmi); hmf: filtered on a and browsed by a"
} | tee "$out/table.txt"
((bad == 0)) || exit 1
echo "results in $out"
