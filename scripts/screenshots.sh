#!/usr/bin/env bash
# Runs the editor and widget test suites with QZ_SCREENSHOT_DIR set, so the tests write what
# they rendered as PNG files into one folder for a person to look at.
# Usage: scripts/screenshots.sh [build-dir] [out-dir] [suite...]   (suites default: widgets host_editor sorvel_editor)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/screenshots}"
shift $(( $# > 2 ? 2 : $# ))
suites=("$@")
((${#suites[@]})) || suites=(widgets host_editor sorvel_editor)
mkdir -p "$out"
export QZ_SCREENSHOT_DIR="$(cd "$out" && pwd)"
status=0
for s in "${suites[@]}"; do
    bin="$build/tests/qz_tests_$s"
    [ -x "$bin" ] || { echo "no test binary $bin (build it first)"; continue; }
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1600x1200x24" "$bin" --gtest_brief=1 || status=$?
    else
        "$bin" --gtest_brief=1 || status=$?
    fi
done
echo "screenshots in $QZ_SCREENSHOT_DIR:"
ls "$QZ_SCREENSHOT_DIR"
exit $status
