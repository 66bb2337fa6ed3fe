#!/usr/bin/env bash
# Installs what is missing, builds, and runs the system's main job on an embedded
# sample: a frame rendered through the assembled plug-in bundle by the project's
# OpenFX test host.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
JOBS="${JOBS:-$(nproc)}"

bash "$ROOT/scripts/deps.sh" || { echo "demo.sh: FAILED at step: dependencies" >&2; exit 1; }
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" $(command -v ninja >/dev/null && echo -G Ninja) \
        -DCMAKE_BUILD_TYPE=Release || { echo "demo.sh: FAILED at step: configure" >&2; exit 1; }
fi
cmake --build "$BUILD_DIR" -j "$JOBS" || { echo "demo.sh: FAILED at step: build" >&2; exit 1; }

BUNDLE="$BUILD_DIR/VyroVideo.ofx.bundle"
SERVER="$BUNDLE/Contents/Resources/VyroVideoMain.app/Contents/Linux-x86-64/VyroVideoMain"
if [ ! -x "$SERVER" ]; then
    echo "demo.sh: FAILED: the bundle has no render server at $SERVER" >&2
    exit 1
fi

IN="$BUILD_DIR/sample.ppm"
OUT="${DEMO_OUTPUT:-$BUILD_DIR/demo-output.ppm}"
echo "demo.sh: rendering $IN through $BUNDLE"
"$BUILD_DIR/tools/ofx_test_host/ofx_test_host" render "$BUNDLE" "$IN" "$OUT" \
    || { echo "demo.sh: FAILED at step: render" >&2; exit 1; }
echo "demo.sh: the rendered frame is in $OUT"
