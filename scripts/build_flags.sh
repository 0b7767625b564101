# shellcheck shell=bash
# The configure flags of the builds scripts/test makes, sourced by the
# commands that configure one of them (scripts/test, scripts/differential).
#   vx_build_flags asan|release    sets flags (needs lld_flags, from
#                                  scripts/fuzz_build.sh)
vx_build_flags() {
  if [[ $1 == asan ]]; then
    # Line tables are all the sanitizers' reports need for a file and line in
    # each frame; full debug info made each test object a quarter slower to
    # compile.
    flags=(-DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
    # clang: its undefined-behaviour checks also cover calls through a
    # function pointer of another type and member calls on an object not
    # aligned for its class, and it builds this in half the time of g++. The
    # release build and the thread tests stay with the system's compiler.
    flags+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    # In CI a warning fails the build, so that the build stays free of them;
    # elsewhere a warning stays one (another compiler may warn anew).
    if [[ -n ${CI:-} ]]; then flags+=(-DVX_WERROR=ON); else flags+=(-DVX_WERROR=OFF); fi
    # lld links the 400-odd sanitized test programs in under half the time of
    # the system's linker: a quarter of the build's time on 2 cores.
    flags+=("${lld_flags[@]}")
  else
    flags=(-DCMAKE_BUILD_TYPE=Release)
  fi
}
