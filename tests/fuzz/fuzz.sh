#!/bin/sh
# Builds the fuzz targets with clang apart from the main build, or runs one of them for
# a bounded time.
#   fuzz.sh build CLANGXX WORK_DIR       configure and build tests/fuzz/targets in WORK_DIR
#   fuzz.sh run WORK_DIR TARGET          run WORK_DIR/TARGET_fuzz on its corpus
# FAULTBK_FUZZ_SECONDS sets the length of a run (5 s unless given). The corpus in
# WORK_DIR/TARGET.corpus is kept, so every run starts where the last one ended; the
# seeds in tests/fuzz/seeds/TARGET are read, never written. A crash, an input taking more
# than 10 s or a sanitizer report ends the run with a non-zero status and leaves the
# input in WORK_DIR as crash-*, timeout-* or leak-*.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
case $1 in
build)
  clangxx=$2 work=$3
  cmake -S "$here/targets" -B "$work" -G Ninja -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE= >/dev/null
  exec cmake --build "$work" -j2
  ;;
run)
  work=$2 target=$3
  seconds=${FAULTBK_FUZZ_SECONDS:-5}
  mkdir -p "$work/$target.corpus"
  cd "$work"
  # The settings targets write a file each run: in memory where there is room, not on disk.
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
  exec "./${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$target.corpus" "$here/seeds/$target"
  ;;
*)
  echo "usage: fuzz.sh build CLANGXX WORK_DIR | fuzz.sh run WORK_DIR TARGET" >&2
  exit 2
  ;;
esac
