#!/usr/bin/env bash
# A result held whole in memory (a window function holds it) browsed by an
# item from its first row to its last, its rows repeated whole against the
# same rows each with its unique id (query_bench.h: qhd and qhu), over the
# rows of qh: id, and w of two values. Each browse step costs the time of a
# look-up in the index whatever the rows' twins: the two should cost about
# the same per row, and the cost per row should not grow with the rows.
# Each measure a process of its own, in interleaved rounds.
#   bench/driver/held_run.sh ROUNDS [--rows N] [--driver VXMYSQL_SO]
# A release build (no sanitizers); a server of its own. It prints the raw
# lines and a table of medians: seconds to the first row (the query, its
# rows read whole, the index by w and the first read by it) and to the
# last, the seconds per row of the browse after the first row, peak
# resident memory, and the ratio of qhd's cost per row to qhu's.
# N (200,000 by default) is at most 99,999,999 rows.
# --driver measures another build of vxmysql.so (an earlier one) with the
# same host program.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
usage() { echo "usage: held_run.sh ROUNDS [--rows N] [--driver VXMYSQL_SO]" >&2; exit 2; }
[[ ${1:-} =~ ^[1-9][0-9]?$ ]] || usage
rounds=$1
shift
rows=200000 driver=
measures=(qhd qhu)
while (($#)); do
  case $1 in
    --rows) [[ ${2:-} =~ ^[1-9][0-9]{0,7}$ ]] || usage; rows=$2; shift 2 ;;
    --driver) [[ -f ${2:-} ]] || usage; driver=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    *) usage ;;
  esac
done
# shellcheck source=scripts/build_jobs.sh
source "$root/scripts/build_jobs.sh"
vx_build_jobs held_run.sh 2

build=$root/build/release
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_SANITIZE=OFF -DVX_TESTS=ON -DVX_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target query_bench vxmysql standin_host
bench=$build/bench/driver/query_bench
driver=${driver:-$build/mysql/vxmysql.so} host=$build/tests/host/libstandin_host.so

out=$(mktemp -d "${TMPDIR:-/tmp}/vxheldbench.XXXXXXXX")
# shellcheck source=bench/driver/bench_harness.sh
source "$root/bench/driver/bench_harness.sh"
bench_server_start held_run.sh ""

echo "loading $rows rows"
bench_client -e "CREATE TABLE qh (id INT NOT NULL PRIMARY KEY, w INT NOT NULL) ENGINE=InnoDB
  SELECT seq AS id, seq % 2 AS w FROM seq_1_to_$rows; ANALYZE TABLE qh" >/dev/null

run_measure() {
  local m=$1 log=$out/$1.log
  # A measure that fails (an earlier driver's reads) is shown as such; the
  # other goes on.
  if ! "$bench" "$driver" "$host" "$m" >"$log" 2>&1; then
    grep -E '^query_bench:' "$log" >&2 || tail -n 3 "$log" >&2
    echo "FAILED $m" >>"$out/raw.txt"
  fi
  grep -E '^(RESULT|PEAK|FIRST) ' "$log" >>"$out/raw.txt"
}

bench_rounds "$rounds"
stop_server

echo "raw lines ($out/raw.txt):"
cat "$out/raw.txt"

field() { awk -v k="$1" -v m="$2" -v f="$3" '$1 == k && $2 == m { print $f }' "$out/raw.txt"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "nan" }'; }
per_row() { awk -v t="$1" -v n="$2" 'BEGIN { if (n > 0) printf "%.9f", t / n; else print "nan" }'; }
declare -A first whole peak nrows row
for m in "${measures[@]}"; do
  first[$m]=$(field FIRST "$m" 3 | median)
  whole[$m]=$(field RESULT "$m" 4 | median)
  peak[$m]=$(field PEAK "$m" 3 | median)
  nrows[$m]=$(field RESULT "$m" 6 | sort -u | tr '\n' ' ')
  row[$m]=$(per_row "$(awk -v a="${whole[$m]}" -v b="${first[$m]}" 'BEGIN { print a - b }')" \
    "$(field RESULT "$m" 6 | sort -u | head -n 1)")
  failed=$(awk -v m="$m" '$1 == "FAILED" && $2 == m' "$out/raw.txt" | wc -l)
  ((failed == 0)) || nrows[$m]="${nrows[$m]}(failed $failed)"
done
{
  echo
  echo "medians of $rounds round(s), $rows rows; driver $driver"
  printf '%-9s %9s %9s %13s %9s %s\n' measure "first s" "all s" "browse s/row" "peak MB" rows
  for m in "${measures[@]}"; do
    printf '%-9s %9s %9s %13s %9.1f %s\n' "$m" "${first[$m]}" "${whole[$m]}" "${row[$m]}" \
      "$(awk -v k="${peak[$m]}" 'BEGIN { print k / 1024 }')" "${nrows[$m]}"
  done
  echo "qhd against qhu, seconds per row of the browse: $(ratio "${row[qhd]}" "${row[qhu]}") (rows repeated" \
    "whole against the same rows with their unique id, both browsed by w after the first row)"
  echo "goal: about 1 (each browse step a look-up, whatever the twins); only a row-count mismatch fails the run"
} | tee "$out/table.txt"
bad=0
for m in "${measures[@]}"; do
  [[ ${nrows[$m]} == "$rows " ]] || { echo "ROWS MISMATCH: $m read ${nrows[$m]}" >&2; bad=1; }
done
((bad == 0)) || exit 1
echo "results in $out"
