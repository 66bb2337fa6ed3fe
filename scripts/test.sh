#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The exit code is the tests'.
#
# Stages:
#   1. the release build in ./build (BUILD_DIR) and all of its tests;
#   2. sanitizer builds (./build-asan, ./build-tsan) of the areas listed below, with
#      only their test programs built;
#   3. a clang build (./build-clang) of the deliverables and the test programs, which are
#      not run again;
#   4. a fuzzing build with clang (./build-fuzz) and a run of every fuzz target on its
#      seed corpus (scripts/fuzz.sh, FUZZ_SECONDS each, default 60).
# VYRO_QUICK=1 skips stages 2 to 4 for a fast local run; CI always runs them all.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
JOBS="${JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen

# Sanitizer stages: "<sanitizer> <ctest label regex> [<ctest -R regex> [<programs>]]". A
# stage builds every test program of its areas, or with a comma-separated list of programs
# only those: the ones that hold the tests its -R regex picks.
SANITIZER_STAGES=(
    "address framework|vrpc|imaging"
    "address server"
    "address ofx"
    # The bundle in the test host with the real server: without a display, with one that is
    # named but gone, and the ordinary renders.
    "address e2e"
    # The hand-over and the render-thread count synchronise through our own code; the tests
    # that run the effect itself stay out (Qt's locks).
    "thread server BuiltinPresetsThreads|ParamRangeThreads|DialogTest.Request|DialogTest.Close|DialogTest.Without|RenderThreadTest.IdleWait vyro_presets_builtin_test,vyro_param_range_threads_test,vyro_dialog_test,vyro_renderer_test"
    # Qt's own locks are invisible to TSan, so of the effect's tests only those whose
    # threads synchronise through our code run under it.
    "thread imaging (^|/)(JobsPool|PoolTest|WorkArea(Pool|Prepare|Size)Test|DataChannelConcurrency|PixelPlaneConcurrency|ColourTaskThreads|MotionBlurTest\\.GlowBandsOnThreadsOfOurOwn|GuidedFilterTest\\.BandsOnThreadsOfOurOwn) imaging_jobs_test,imaging_workarea_test,imaging_channel_test,imaging_plane_test,imaging_colour_test,imaging_blur_test,imaging_sharpen_test"
    # Both ends of a connection: the slot's hand-over through the peer process is annotated
    # for TSan in the shared semaphore.
    "thread vrpc|ofx"
    "address style"
)

fail() {
    echo "test.sh: FAILED at step: $1" >&2
    exit 1
}

# Each step names the wall time so far and the CPU time its commands have used (the
# shell's reaped children, in clock ticks from /proc), so a slow stage shows in the CI log;
# CPU time over 2 is roughly what a 2-core machine needs.
CLOCK_TICKS="$(getconf CLK_TCK)"
step() {
    local st
    read -ra st </proc/$$/stat
    echo "==> $1 [${SECONDS}s wall, $(((st[15] + st[16]) / CLOCK_TICKS))s CPU]"
}

generator_args() {
    if command -v ninja >/dev/null 2>&1; then
        echo "-G Ninja"
    fi
}

configure() { # <dir> [cmake args...]
    local dir="$1"
    shift
    if [ -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$dir" "$@"
    else
        # shellcheck disable=SC2046
        cmake -S "$ROOT" -B "$dir" $(generator_args) "$@"
    fi
}

step "dependencies"
bash "$ROOT/scripts/deps.sh" || fail "dependencies (scripts/deps.sh)"

step "configure $BUILD_DIR"
configure "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release || fail "configure"

step "build"
cmake --build "$BUILD_DIR" -j "$JOBS" || fail "build"

step "tests"
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" --timeout 600) || fail "tests"

if [ "${VYRO_QUICK:-0}" = "1" ]; then
    echo "test.sh: VYRO_QUICK=1, sanitizer stages skipped"
    exit 0
fi

for stage in "${SANITIZER_STAGES[@]}"; do
    read -r san labels regex programs <<<"$stage"
    case "$san" in
        address) dir="$ROOT/build-asan" ;;
        thread) dir="$ROOT/build-tsan" ;;
        *) fail "unknown sanitizer '$san' in SANITIZER_STAGES" ;;
    esac
    step "sanitizer $san: configure"
    configure "$dir" -DCMAKE_BUILD_TYPE=Release -DVYRO_SANITIZE="$san" \
        || fail "sanitizer $san: configure"
    targets=()
    IFS='|' read -ra areas <<<"$labels"
    if [ -n "${programs:-}" ]; then
        IFS=',' read -ra names <<<"$programs"
    else
        names=("${areas[@]/#/vyro_tests_}")
    fi
    for name in "${names[@]}"; do
        targets+=(--target "$name")
    done
    step "sanitizer $san: build ${names[*]}"
    cmake --build "$dir" -j "$JOBS" "${targets[@]}" || fail "sanitizer $san: build"
    step "sanitizer $san: tests ($labels${regex:+, $regex})"
    ctest_args=(--output-on-failure -j "$JOBS" --timeout 900 -L "^($labels)\$")
    if [ -n "${regex:-}" ]; then
        ctest_args+=(-R "$regex")
    fi
    (cd "$dir" && ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
        ctest "${ctest_args[@]}") || fail "sanitizer $san: tests"
done

# clang, found as clang-14 (Debian's name) or as clang.
clang_compilers() {
    local suffix
    for suffix in -14 ""; do
        if command -v "clang$suffix" >/dev/null 2>&1 && command -v "clang++$suffix" >/dev/null 2>&1; then
            echo "clang$suffix clang++$suffix"
            return 0
        fi
    done
    return 1
}

# Stage 3: the whole project builds with clang too, warnings as errors. Unoptimised: the
# compile errors and warnings are the front end's, and the GCC build already tests the
# optimised code. Benchmarks stay out.
clang_stage() {
    local dir="$ROOT/build-clang" compilers cc cxx
    compilers="$(clang_compilers)" || fail "clang: no clang found"
    read -r cc cxx <<<"$compilers"
    step "clang: configure $dir ($cxx)"
    CC="$cc" CXX="$cxx" configure "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        || fail "clang: configure"
    local targets=(--target VyroVideo --target VyroVideoMain)
    local area
    for area in vrpc imaging framework style server ofx e2e; do
        targets+=(--target "vyro_tests_$area")
    done
    step "clang: build the deliverables and the test programs"
    cmake --build "$dir" -j "$JOBS" "${targets[@]}" || fail "clang: build"
}

# Stage 4: the readers of outside input under libFuzzer with ASan and UBSan.
fuzz_stage() {
    local dir="$ROOT/build-fuzz" compilers cc cxx
    compilers="$(clang_compilers)" || fail "fuzz: no clang found"
    read -r cc cxx <<<"$compilers"
    step "fuzz: configure $dir ($cxx)"
    CC="$cc" CXX="$cxx" configure "$dir" -DCMAKE_BUILD_TYPE=Release -DVYRO_SANITIZE=fuzzer \
        || fail "fuzz: configure"
    step "fuzz: build the fuzz targets"
    cmake --build "$dir" -j "$JOBS" --target vyro_fuzz_targets || fail "fuzz: build"
    step "fuzz: run each target ${FUZZ_SECONDS:-60}s"
    JOBS="$JOBS" bash "$ROOT/scripts/fuzz.sh" "$dir" "${FUZZ_SECONDS:-60}" || fail "fuzz: a target found a fault"
}

clang_stage
fuzz_stage

step "done"
echo "test.sh: all stages passed"
