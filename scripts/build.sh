#!/usr/bin/env bash
# Configures and builds into the given folder: scripts/build.sh <build-dir> [cmake options...] [-- targets...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
cmake_args=(); targets=()
while (($#)); do
    if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
    cmake_args+=("$1"); shift
done
export CCACHE_BASEDIR="$root" CCACHE_SLOPPINESS=time_macros
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${cmake_args[@]+"${cmake_args[@]}"}
cmake --build "$dir" ${targets[@]+--target "${targets[@]}"}
