# The linker flags of every build, and the fuzz build that scripts/test and
# scripts/fuzz both make; sourced by them.
#   fuzz_build ROOT JOBS [TARGET...]   configures ROOT/build/fuzz and builds the
#                                      targets named, or every target
#   fuzz_seed NAME DIR                 puts target NAME's seed corpus (fuzz/corpus/NAME) into DIR

# The C++ library comes first in a program's link: lld takes a symbol from
# any archive on the line, and GoogleTest's use of std::string members would
# otherwise take our archives' copies of them, and with them the whole
# driver, into every test program (26 MB for a test of 2 MB).
lld_flags=("-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -Wl,--push-state,--as-needed,-lstdc++,--pop-state"
  -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)

fuzz_build() {
  local root=$1 jobs=$2
  local fbuild="$root/build/fuzz"
  local -a targets=("${@:3}")
  if ((${#targets[@]} == 0)); then targets=(vx_fuzz_targets); fi
  # Crash reports need no more debug info than line tables. Only the fuzz
  # targets and what they use are built.
  local fflags="-O2 -gline-tables-only -DNDEBUG"
  CC=clang CXX=clang++ cmake -S "$root" -B "$fbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$fflags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$fflags" \
    -DVX_FUZZ=ON -DVX_TESTS=OFF "${lld_flags[@]}" >/dev/null
  cmake --build "$fbuild" -j "$jobs" --target "${targets[@]}"
}

# The seeds are copied, never given to the fuzzer as they lie: it writes
# what it finds into its first corpus directory, and the repository's stays
# as it is.
fuzz_seed() {
  local name=$1 dir=$2 seeds
  seeds="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/fuzz/corpus/$name"
  mkdir -p "$dir"
  if [[ -d $seeds ]]; then cp -r "$seeds"/. "$dir"/; fi
}
