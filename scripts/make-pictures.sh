#!/usr/bin/env bash
# Redraws the compiled-in pictures (background and logo) into source/resources:
# scripts/make-pictures.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
cmake --build "$dir" --target qz_make_pictures
"$dir/tools/qz_make_pictures" "$root/source/resources"
