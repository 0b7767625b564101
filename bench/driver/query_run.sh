#!/usr/bin/env bash
# A host query's result of two million rows of about 100 bytes in the
# driver's three ways (query_bench.h: slot 16, slot 33 with an execution
# object, sent as written, and sent as written then browsed by a text item,
# in a collation the driver's own table weighs and in one the server weighs)
# against the raw client loops over the same rows (query_raw.cpp: the
# library's streamed result and its stored one), and a query in the order of
# the primary key read in blocks of 100 beside the table browsed by that key
# in the same blocks (qb, qt: their cost per row should be about the same),
# each measure a process of its own, in interleaved rounds.
#   bench/driver/query_run.sh ROUNDS [--rows N] [--driver VXMYSQL_SO] [--only M,M...]
# A release build (no sanitizers); a server of its own. It prints the raw
# lines and a table of medians: seconds to the first row and to the last,
# peak resident memory, the SELECTs the server ran for the measure (one
# process: the server's global Com_select before and after it, so that the
# driver's own questions count too), and the ratios to the raw loops. N is
# at most 999999999 rows.
# --driver measures another build of vxmysql.so (an earlier one) with the
# same host program.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
usage() { echo "usage: query_run.sh ROUNDS [--rows N] [--driver VXMYSQL_SO] [--only M,M...]" >&2; exit 2; }
[[ ${1:-} =~ ^[1-9][0-9]?$ ]] || usage
rounds=$1
shift
rows=2000000 driver=
measures=(raw-use raw-store q0 q33 q4 q4i q4u qb qt)
while (($#)); do
  case $1 in
    --rows) [[ ${2:-} =~ ^[1-9][0-9]{0,8}$ ]] || usage; rows=$2; shift 2 ;;
    --driver) [[ -f ${2:-} ]] || usage; driver=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    # Some measures only (raw-store, the ratios' base, always among them).
    --only) [[ ${2:-} =~ ^[a-z0-9,-]+$ ]] || usage
      IFS=, read -r -a measures <<<"raw-store,${2//raw-store/}"
      shift 2 ;;
    *) usage ;;
  esac
done
clean=()
for m in "${measures[@]}"; do
  case $m in
    '') ;;
    raw-use | raw-store | q0 | q33 | q4 | q4i | q4u | qb | qt) clean+=("$m") ;;
    *) usage ;;
  esac
done
measures=("${clean[@]}")
# shellcheck source=scripts/build_jobs.sh
source "$root/scripts/build_jobs.sh"
vx_build_jobs query_run.sh 2

build=$root/build/release
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_SANITIZE=OFF -DVX_TESTS=ON -DVX_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target query_raw query_bench vxmysql standin_host
raw=$build/bench/driver/query_raw bench=$build/bench/driver/query_bench
driver=${driver:-$build/mysql/vxmysql.so} host=$build/tests/host/libstandin_host.so

out=$(mktemp -d "${TMPDIR:-/tmp}/vxquerybench.XXXXXXXX")
# shellcheck source=bench/driver/bench_harness.sh
source "$root/bench/driver/bench_harness.sh"
bench_server_start query_run.sh ""

selects() {
  MYSQL_PWD=$VX_MARIADB_ADMIN_PASSWORD mariadb --no-defaults --protocol=socket --socket="$VX_MARIADB_SOCKET" \
    --user="$VX_MARIADB_ADMIN_USER" -N -B -e "SHOW GLOBAL STATUS LIKE 'Com_select'" | awk '{ print $2 }'
}

echo "loading $rows rows"
sed "s/seq_1_to_2000000/seq_1_to_$rows/" "$root/bench/driver/query_data.sql" | bench_client >/dev/null

run_measure() {
  local m=$1 log=$out/$1.log before after
  local -a cmd
  case $m in
    raw-*) cmd=("$raw" "${m#raw-}") ;;
    *) cmd=("$bench" "$driver" "$host" "$m") ;;
  esac
  before=$(selects)
  # A measure that fails (an earlier driver's reads) is shown as such; the
  # others go on.
  if ! "${cmd[@]}" >"$log" 2>&1; then
    grep -E '^query_(bench|raw):' "$log" >&2 || tail -n 3 "$log" >&2
    echo "FAILED $m" >>"$out/raw.txt"
  fi
  after=$(selects)
  grep -E '^(RESULT|PEAK|FIRST) ' "$log" >>"$out/raw.txt"
  # The count itself (SHOW) is no SELECT.
  echo "SELECTS $m $((after - before))" >>"$out/raw.txt"
}

bench_rounds "$rounds"
stop_server

echo "raw lines ($out/raw.txt):"
cat "$out/raw.txt"

field() { awk -v k="$1" -v m="$2" -v f="$3" '$1 == k && $2 == m { print $f }' "$out/raw.txt"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "nan" }'; }
declare -A first whole peak sel nrows
for m in "${measures[@]}"; do
  first[$m]=$(field FIRST "$m" 3 | median)
  whole[$m]=$(field RESULT "$m" 4 | median)
  peak[$m]=$(field PEAK "$m" 3 | median)
  sel[$m]=$(field SELECTS "$m" 3 | median)
  nrows[$m]=$(field RESULT "$m" 6 | sort -u | tr '\n' ' ')
  failed=$(awk -v m="$m" '$1 == "FAILED" && $2 == m' "$out/raw.txt" | wc -l)
  ((failed == 0)) || nrows[$m]="${nrows[$m]}(failed $failed)"
done
{
  echo
  echo "medians of $rounds round(s), $rows rows; driver $driver"
  printf '%-9s %9s %9s %9s %9s %9s %9s %8s %s\n' measure "first s" "/store" "all s" "/store" "peak MB" "/store" SELECTs rows
  for m in "${measures[@]}"; do
    printf '%-9s %9s %9s %9s %9s %9.1f %9s %8s %s\n' "$m" "${first[$m]}" "$(ratio "${first[$m]}" "${first[raw-store]}")" \
      "${whole[$m]}" "$(ratio "${whole[$m]}" "${whole[raw-store]}")" "$(awk -v k="${peak[$m]}" 'BEGIN { print k / 1024 }')" \
      "$(ratio "${peak[$m]}" "${peak[raw-store]}")" "${sel[$m]}" "${nrows[$m]}"
  done
  if [[ -n ${whole[qb]:-} && -n ${whole[qt]:-} ]]; then
    per_row() { awk -v t="$1" -v n="$2" 'BEGIN { if (n > 0) printf "%.9f", t / n; else print "nan" }'; }
    qb_row=$(per_row "${whole[qb]}" "$(field RESULT qb 6 | sort -u | head -n 1)")
    qt_row=$(per_row "${whole[qt]}" "$(field RESULT qt 6 | sort -u | head -n 1)")
    echo "qb against qt, seconds per row: $(ratio "$qb_row" "$qt_row") (a query in blocks of 100 in the key's order," \
      "the table browsed by the key in the same blocks)"
  fi
  echo "SELECTs: the server's global Com_select over the measure's process, the driver's own questions included"
  echo "goal: none is set for these measures; they are figures to compare (the ratios to raw-store)," \
    "and only a row-count mismatch fails the run"
} | tee "$out/table.txt"
bad=0
for m in "${measures[@]}"; do
  [[ ${nrows[$m]} == "$rows " ]] || { echo "ROWS MISMATCH: $m read ${nrows[$m]}" >&2; bad=1; }
done
((bad == 0)) || exit 1
echo "results in $out"
