#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# This is the one list of packages in the project: add new ones here.
# Idempotent: packages already present are not touched, and apt is not called at all
# when nothing is missing.
set -euo pipefail

PACKAGES=(
    build-essential
    cmake
    ninja-build
    pkg-config
    qtbase5-dev
    qtbase5-dev-tools
    libqt5svg5-dev
    qttools5-dev-tools
    qttranslations5-l10n
    fonts-dejavu-core
    fonts-noto-cjk
    libboost-dev
    libfmt-dev
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    xvfb
    xauth
    fonts-roboto-unhinted
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "deps: all ${#PACKAGES[@]} packages present"
    exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update; then
    echo "deps: FAILED: apt-get update" >&2
    exit 1
fi
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
    echo "deps: FAILED: apt-get install ${missing[*]}" >&2
    exit 1
fi
