#!/usr/bin/env bash
# The driver's client instructions per operation, counted by valgrind's
# callgrind inside each measure only: a figure that a loaded machine does
# not blur, as it blurs wall and CPU times.
#   bench/driver/instructions.sh [--against COMMIT]
# A release build of the work tree's driver, the stand-in host and the
# benchmark programs (build/release, as run.sh builds them); with --against,
# COMMIT's driver too, built from an export of that commit in a folder of
# its own (build/against/HASH, kept for the next run), never touching the
# work tree. Both drivers are driven by the same host programs, the work
# tree's. A server of its own holds t (20,000 rows of data.sql), tw (its
# first 2,000 rows, with its key), tk (the same without any key), the add
# tables of write_data.sql and q (20,000 rows of query_data.sql).
#
# Each measure (road_bench.h, query_bench.h) is a process of its own under
# callgrind, counting only inside the function bCountedRun: road_bench's
# second run of its loop (x, x100, f, y, w, wk, ad, a0), query_bench's
# query from its execution to its last record (q33, q4). The count is
# divided by the run's operations: rows read, searches, modifies, adds, or
# the one query. The table gives each build's count per operation and the
# change from COMMIT's in per cent; "n/a" where a build's run failed (a
# driver that lacks what the measure does). A "note:" line follows for each
# measure whose two builds read other rows or values: the rows and the
# checksum (bench_checksum.h, shown as a signed 64-bit sum) of
# each; the two counts of that measure are then of different work. A run of
# the work tree's driver that fails fails the command once the table is
# printed. Needs valgrind. Status 77: no MariaDB server here (with CI set, a
# failure instead).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
usage() { echo "usage: instructions.sh [--against COMMIT]" >&2; exit 2; }

against=
case $# in
  0) ;;
  2) [[ $1 == --against && -n $2 ]] || usage
     against=$(git -C "$root" rev-parse --verify --quiet "$2^{commit}") ||
       { echo "instructions.sh: $2 is no commit of this repository" >&2; usage; }
     ;;
  *) usage ;;
esac
# shellcheck source=scripts/build_jobs.sh
source "$root/scripts/build_jobs.sh"
vx_build_jobs instructions.sh 2
# shellcheck source=bench/driver/checksum_note.sh
source "$root/bench/driver/checksum_note.sh"
command -v valgrind >/dev/null || { echo "instructions.sh: needs valgrind (Debian package valgrind)" >&2; exit 1; }

readonly rows=20000 lookups=2000
# measure, program, caption of its operation.
measures=(
  "x road browse_whole,_per_row"
  "x100 road browse_in_blocks_of_100,_per_row"
  "f road filter_read_whole,_per_row"
  "y road key_search"
  "w road modify_by_primary_key"
  "wk road modify,_keyless_7_columns"
  "ad road add,_a_server_default"
  "a0 road add,_no_server_default"
  "q33 query host_query,_execution_object"
  "q4 query host_query_sent_as_written"
)

build=$root/build/release
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_SANITIZE=OFF -DVX_TESTS=ON -DVX_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target road_bench query_bench vxmysql standin_host
road=$build/bench/driver/road_bench query=$build/bench/driver/query_bench host=$build/tests/host/libstandin_host.so
builds=(tree)
declare -A driver=([tree]=$build/mysql/vxmysql.so)
tree_name="work tree ($(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD -- 2>/dev/null || echo '+'))"
if [[ -n $against ]]; then
  short=$(git -C "$root" rev-parse --short "$against")
  dir=$root/build/against/$against
  if [[ ! -f $dir/vxmysql.so ]]; then
    echo "building $short's driver in $dir"
    rm -rf -- "$dir"
    mkdir -p "$dir/src"
    git -C "$root" archive --format=tar "$against" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF -DVX_BENCH=OFF >/dev/null
    cmake --build "$dir/build" -j "$jobs" --target vxmysql
    so=$(find "$dir/build" -name vxmysql.so -type f -print -quit)
    [[ -n $so ]] || { echo "instructions.sh: $short's build made no vxmysql.so" >&2; exit 1; }
    cp -- "$so" "$dir/vxmysql.so.new" && mv -- "$dir/vxmysql.so.new" "$dir/vxmysql.so"
  fi
  builds+=(against)
  driver[against]=$dir/vxmysql.so
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/vxinstructions.XXXXXXXX")
# shellcheck source=bench/driver/bench_harness.sh
source "$root/bench/driver/bench_harness.sh"
bench_server_start instructions.sh ""

echo "loading $rows rows"
sed "s/seq_1_to_1000000/seq_1_to_$rows/" "$root/bench/driver/data.sql" | bench_client >/dev/null
bench_client -e "CREATE TABLE tw LIKE t; INSERT INTO tw SELECT * FROM t ORDER BY id LIMIT $lookups;
  CREATE TABLE tk AS SELECT * FROM t ORDER BY id LIMIT $lookups"
bench_client <"$root/bench/driver/write_data.sql"
sed "s/seq_1_to_2000000/seq_1_to_$rows/" "$root/bench/driver/query_data.sql" | bench_client >/dev/null

# One measure of one build under callgrind: "COUNT OPERATIONS ROWS CHECKSUM"
# of the counted run, or "failed".
count() {
  local m=$1 program=$2 b=$3 file=$out/$3.$1 total
  local -a cmd
  if [[ $program == road ]]; then
    cmd=(--toggle-collect='RoadBench::bCountedRun*' "$road" "${driver[$b]}" "$host" "$m" --rows "$rows"
      --lookups "$lookups")
  else
    cmd=(--toggle-collect='QueryBench::bCountedRun*' "$query" "${driver[$b]}" "$host" "$m")
  fi
  if ! valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file.cg" --log-file="$file.vg" \
    "${cmd[@]}" >"$file.log" 2>&1; then
    { grep -E '^(road|query)_bench:' "$file.log" || tail -n 3 "$file.log"; } | sed "s/^/  $b $m: /" >&2
    echo failed
    return
  fi
  total=$(awk '$1 == "totals:" || $1 == "summary:" { print $2; exit }' "$file.cg")
  # The run counted: road_bench's second, query_bench's only one.
  awk -v m="$m" -v t="${total:-0}" '$1 == "RESULT" && $2 == m { r = $6; s = $7; n = (m ~ /^q/) ? 1 : $6 }
    END { if (t > 0 && n > 0) print t, n, r, s; else print "failed" }' "$file.log"
}

declare -A per rowsum
for entry in "${measures[@]}"; do
  read -r m program caption <<<"$entry"
  for b in "${builds[@]}"; do
    echo "measuring $m ($b)"
    read -r total n r s <<<"$(count "$m" "$program" "$b")"
    if [[ $total == failed ]]; then
      per[$b.$m]=n/a
    else
      per[$b.$m]=$(awk -v t="$total" -v n="$n" 'BEGIN { printf "%.0f", t / n }')
      rowsum[$b.$m]="$r $s"
    fi
  done
done
stop_server

failed=0 notes=()
# A count in groups of three digits; n/a as it is.
shown() {
  awk -v n="$1" 'BEGIN { if (n == "n/a") { print n; exit } s = sprintf("%d", n); o = ""
    while (length(s) > 3) { o = "," substr(s, length(s) - 2) o; s = substr(s, 1, length(s) - 3) }; print s o }'
}
{
  echo
  echo "client instructions per operation (callgrind; t and q of $rows rows, $lookups look-ups and writes;" \
    "a host query's whole run of $rows rows)"
  if [[ -n $against ]]; then
    printf '%-5s %-40s %16s %16s %8s\n' measure operation "work tree" "$short" change
  else
    printf '%-5s %-40s %16s\n' measure operation "work tree"
  fi
  for entry in "${measures[@]}"; do
    read -r m program caption <<<"$entry"
    t=${per[tree.$m]}
    [[ $t == n/a ]] && failed=1
    if [[ -n $against ]]; then
      a=${per[against.$m]}
      change=n/a
      if [[ $t != n/a && $a != n/a ]]; then
        change=$(awk -v t="$t" -v a="$a" 'BEGIN { printf "%+.1f%%", (t - a) * 100 / a }')
        note=$(checksum_note "$m" "${rowsum[tree.$m]}" "${rowsum[against.$m]}" "$short")
        [[ -z $note ]] || notes+=("$note")
      fi
      printf '%-5s %-40s %16s %16s %8s\n' "$m" "${caption//_/ }" "$(shown "$t")" "$(shown "$a")" "$change"
    else
      printf '%-5s %-40s %16s\n' "$m" "${caption//_/ }" "$(shown "$t")"
    fi
  done
  for note in "${notes[@]}"; do echo "$note"; done
  echo "$tree_name; callgrind files in $out"
} >"$out/table.txt"
cat "$out/table.txt"
exit "$failed"
