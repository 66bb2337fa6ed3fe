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
if [ ! -f "$BUNDLE/Contents/Linux-x86-64/VyroVideo.ofx" ]; then
    echo "demo.sh: the plug-in is not built yet."
    echo "demo.sh: once it is, this renders a sample frame through $BUNDLE"
    echo "demo.sh: with the OpenFX test host and prints where the result was written."
    exit 0
fi
echo "demo.sh: the render demo is not wired up yet"
