#!/usr/bin/env bash
# Builds the fuzz preset (clang 16, libFuzzer, address and undefined-behaviour
# sanitizers) and runs the fuzz targets of tests/fuzz.
#   scripts/fuzz.sh replay           runs every kept input once: the seeds in
#                                    tests/fixtures/fuzz/<target>/ and the inputs
#                                    that once found a fault (its crashes/ folder)
#   scripts/fuzz.sh run [SECONDS]    a fresh run of each target (default 20 s each),
#                                    starting from its seeds; fails on any finding
#   scripts/fuzz.sh run SECONDS TARGET...   the same for the named targets only
# New inputs found by a run go to build/fuzz/corpus/<target>/ and findings to
# build/fuzz/findings/, never into the source tree. Copy a finding into the
# target's crashes/ folder once the fault is mended, as a regression seed.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(fuzz_bmp fuzz_clip fuzz_protected fuzz_scores fuzz_settings fuzz_stats)
mode="${1:-replay}"

cmake --preset fuzz >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "$t"); done
cmake --build --preset fuzz -j "$(nproc)" "${build_targets[@]}"

bin=build/fuzz/bin
seeds=tests/fixtures/fuzz
# Every load is bounded by the size of its file (LoadMemoryBound: 4 MiB plus
# 32 bytes per file byte), so a process that grows past 512 MB, or a single
# allocation past that, is a finding. Clip and BMP inputs may be as large as
# 1 MiB, so that the bound is tried with files larger than the allowance.
# The other targets keep libFuzzer's own choice (their largest seed, at
# least 4096 bytes).
rss_limit=(-rss_limit_mb=512)
# The address sanitizer holds freed blocks back (256 MB by default) to catch
# later uses of them; that much on top of the live heap would reach the limit
# by itself. 64 MB still spans many inputs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=64"
input_limit() {
  case "$1" in
    fuzz_bmp|fuzz_clip) echo -max_len=1048576 ;;
  esac
}
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# Reports name functions and lines when a symbolizer is installed.
if symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer); then
  export ASAN_SYMBOLIZER_PATH="$symbolizer"
fi

case "$mode" in
  replay)
    # -runs=0: each input of the folders (crashes/ included) once, no mutation.
    for t in "${targets[@]}"; do
      echo "== $t: replaying $(find "$seeds/$t" -type f | wc -l) inputs"
      if ! "$bin/$t" -runs=0 "${rss_limit[@]}" -artifact_prefix="$PWD/build/fuzz/$t-" "$seeds/$t" >"build/fuzz/$t-replay.log" 2>&1; then
        tail -n 60 "build/fuzz/$t-replay.log" >&2
        echo "$t: a kept input fails" >&2
        exit 1
      fi
      tail -n 1 "build/fuzz/$t-replay.log"
    done
    ;;
  run)
    seconds="${2:-20}"
    shift $(( $# >= 2 ? 2 : $# ))
    [ $# -gt 0 ] && targets=("$@")
    findings=$PWD/build/fuzz/findings
    mkdir -p "$findings"
    for t in "${targets[@]}"; do
      corpus=build/fuzz/corpus/$t
      mkdir -p "$corpus"
      echo "== $t: fuzzing for ${seconds} s"
      # The first folder receives new inputs; the seeds are only read.
      # An input that runs for over 30 s counts as a finding (a hang).
      if ! "$bin/$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
          "${rss_limit[@]}" $(input_limit "$t") -artifact_prefix="$findings/$t-" "$corpus" "$seeds/$t" >"build/fuzz/$t.log" 2>&1; then
        tail -n 60 "build/fuzz/$t.log" >&2
        echo "$t: finding written to $findings/" >&2
        exit 1
      fi
      grep -E '^stat::number_of_executed_units|^Done' "build/fuzz/$t.log" || true
    done
    ;;
  *)
    echo "usage: $0 replay | run [SECONDS [TARGET...]]" >&2
    exit 2
    ;;
esac
