#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build on its committed seed corpus, up to JOBS at
# once. Any finding fails the run; its log and the failing input, in hex, are printed.
#
#   scripts/fuzz.sh <fuzzing build dir> [seconds per target, default 60]
#
# The build dir is one configured with CC=clang CXX=clang++ -DVYRO_SANITIZE=fuzzer and the
# target vyro_fuzz_targets built. Inputs that add coverage collect in <build>/fuzz/corpus.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:?usage: fuzz.sh <fuzzing build dir> [seconds]}"
SECONDS_EACH="${2:-60}"
JOBS="${JOBS:-$(nproc)}"
SEEDS="$ROOT/tests/fuzz/corpus"
OUT="$BUILD/fuzz/runs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_one() { # <target>
    local name="$1"
    local work="$BUILD/fuzz/corpus/$name"
    mkdir -p "$work" "$OUT/$name"
    rm -f "$OUT/$name"/crash-* "$OUT/$name"/leak-* "$OUT/$name"/timeout-* "$OUT/$name"/oom-*
    "$BUILD/fuzz/$name" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$OUT/$name/" "$work" "$SEEDS/$name" \
        >"$OUT/$name.log" 2>&1
}

report() { # <target>
    local name="$1"
    echo "fuzz: $name FAILED; the end of its log:" >&2
    tail -n 60 "$OUT/$name.log" >&2
    local found=0
    for input in "$OUT/$name"/crash-* "$OUT/$name"/leak-* "$OUT/$name"/timeout-* "$OUT/$name"/oom-*; do
        [ -f "$input" ] || continue
        found=1
        echo "fuzz: failing input $(basename "$input") ($(stat -c %s "$input") bytes), in hex:" >&2
        od -An -tx1 -v "$input" | head -n 256 >&2
    done
    [ "$found" = 1 ] || echo "fuzz: $name left no failing input" >&2
}

targets=()
for dir in "$SEEDS"/*/; do
    name="$(basename "$dir")"
    if [ ! -x "$BUILD/fuzz/$name" ]; then
        echo "fuzz: $BUILD/fuzz/$name is not built" >&2
        exit 1
    fi
    targets+=("$name")
done

failed=()
finish() { # <target> <pid>
    if wait "$2"; then
        echo "fuzz: $1 passed ($(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$OUT/$1.log" | cut -d' ' -f2) runs)"
    else
        report "$1"
        failed+=("$1")
    fi
}

# Started in order and all run equally long, so the oldest run is the next to end.
mkdir -p "$OUT"
names=()
pids=()
next=0
for name in "${targets[@]}"; do
    if [ $((${#pids[@]} - next)) -ge "$JOBS" ]; then
        finish "${names[$next]}" "${pids[$next]}"
        next=$((next + 1))
    fi
    echo "fuzz: $name for ${SECONDS_EACH}s"
    run_one "$name" &
    names+=("$name")
    pids+=($!)
done
while [ "$next" -lt "${#pids[@]}" ]; do
    finish "${names[$next]}" "${pids[$next]}"
    next=$((next + 1))
done

if [ "${#failed[@]}" -ne 0 ]; then
    echo "fuzz: FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran ${SECONDS_EACH}s each without a finding"
