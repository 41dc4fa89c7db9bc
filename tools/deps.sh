#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Sourced by run.sh and test.sh; fails loudly when an install fails.
set -euo pipefail

# What the program's build and the program itself need: its unpackers, fonts, Qt's translations,
# Xvfb for a machine without a display, xdg-open for documents and folders.
TOVARIN_PROGRAM_PACKAGES=(
  cmake g++ make ninja-build ccache pkg-config
  qt6-base-dev qt6-base-private-dev qt6-svg-dev qt6-image-formats-plugins qt6-translations-l10n libgl-dev
  fonts-dejavu-core
  libsqlcipher-dev libssl-dev libarchive-dev
  p7zip-full unrar-free
  xvfb xauth xdg-utils
)
# What the tests and benchmarks need besides: the test libraries, the fixtures' archivers (zip, gcab),
# and the window manager, input and screen tools of the benchmarks' walks through the real window.
TOVARIN_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  zip gcab
  openbox xdotool imagemagick libx11-dev libxtst-dev
)

# tovarin_install_deps [program|all]: the program's packages, or (the default) those of the tests too.
tovarin_install_deps() {
  local wanted=("${TOVARIN_PROGRAM_PACKAGES[@]}")
  if [ "${1:-all}" != program ]; then
    wanted+=("${TOVARIN_TEST_PACKAGES[@]}")
  fi
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! $SUDO apt-get update; then
    echo "ERROR: apt-get update failed" >&2
    exit 1
  fi
  if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
    echo "ERROR: installing ${missing[*]} failed" >&2
    exit 1
  fi
}

# tovarin_build <build folder>: configures (with the tests and benchmarks unless TOVARIN_TESTS=OFF
# is in the environment) and builds everything so configured.
tovarin_build() {
  local build_dir="$1"
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # Paths relative to the checkout, so that several checkouts of the tree share one cache.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$TOVARIN_ROOT}"
    export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  fi
  cmake -S "$TOVARIN_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOVARIN_TESTS="${TOVARIN_TESTS:-ON}" "${launcher[@]}"
  cmake --build "$build_dir" -j "$(nproc)"
}
