# shellcheck shell=bash
# The note instructions.sh prints under its table where the two builds'
# runs of a measure read other rows or values; sourced by it.
#   checksum_note MEASURE "ROWS SUM" "ROWS SUM" OTHER
#     prints nothing where the work tree's rows and checksum (the first pair)
#     are OTHER's (the second), else the note: each build's rows and
#     checksum, the checksum as the signed 64-bit sum it is (the benchmark
#     programs print it unsigned, so that a negative sum would read as a
#     number of 20 digits).
checksum_note() {
  local tree_rows tree_sum other_rows other_sum
  [[ $2 != "$3" ]] || return 0
  read -r tree_rows tree_sum <<<"$2"
  read -r other_rows other_sum <<<"$3"
  echo "note: $1: the two drivers read other rows or values, so their counts are of different work:" \
    "$tree_rows rows, checksum $(checksum_signed "$tree_sum") here;" \
    "$other_rows rows, checksum $(checksum_signed "$other_sum") with $4's driver"
}

# A checksum printed unsigned, as a signed 64-bit number: bash's arithmetic
# wraps a value past the largest signed one as the sum wrapped.
checksum_signed() {
  if [[ $1 =~ ^[0-9]{1,20}$ ]]; then echo $((10#$1)); else echo "$1"; fi
}
