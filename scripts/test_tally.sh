# The tally that scripts/test prints last, sourced by it: every test the run
# ran, counted by part. A ctest run goes through ctest_logged, which keeps
# its output in a log read at the end (also after a failure, from the EXIT
# trap); the fuzz targets count themselves in fuzz_started and fuzz_failed.
# tally prints nothing when no part ran (a failed build), else two lines:
#   counted: main run 360 passed, 0 failed, 2 skipped; fuzz targets 8 passed, 0 failed
#   tests: 368 passed, 0 failed, 2 skipped
# A ctest run that printed no summary (interrupted) is said not to have
# finished, and counts nothing.

# Each part that ran, "label:log" for a ctest run; the fuzz targets' counts.
ctest_parts=()
fuzz_started=0 fuzz_failed=0
ctest_logged() { # LABEL DIR LOG ctest-arguments...: ctest in DIR, its output also in LOG
  local label=$1 dir=$2 log=$3
  shift 3
  ctest_parts+=("$label:$log")
  (cd "$dir" && ctest "$@") | tee "$log"
}
tally() {
  local part label log failed total skipped passed
  local all_passed=0 all_failed=0 all_skipped=0 counted=
  for part in "${ctest_parts[@]}"; do
    label=${part%%:*} log=${part#*:}
    # ctest counts a skipped test among the passed ones and lists it after.
    failed= total=
    read -r failed total < <(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\).*/\1 \2/p' \
      "$log" 2>/dev/null | tail -n 1) || true
    if [[ -z $total ]]; then
      counted+="${counted:+; }$label: did not finish"
      continue
    fi
    skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
    passed=$((total - failed - skipped))
    all_passed=$((all_passed + passed)) all_failed=$((all_failed + failed)) all_skipped=$((all_skipped + skipped))
    counted+="${counted:+; }$label $passed passed, $failed failed, $skipped skipped"
  done
  if ((fuzz_started)); then
    passed=$((fuzz_started - fuzz_failed))
    all_passed=$((all_passed + passed)) all_failed=$((all_failed + fuzz_failed))
    counted+="${counted:+; }fuzz targets $passed passed, $fuzz_failed failed"
  fi
  [[ -n $counted ]] || return 0
  echo "counted: $counted"
  echo "tests: $all_passed passed, $all_failed failed, $all_skipped skipped"
}
