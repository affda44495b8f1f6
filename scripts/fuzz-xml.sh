#!/usr/bin/env bash
# Builds the XML check's libFuzzer target with clang in build-fuzz and runs it for the given
# number of seconds (default 60): scripts/fuzz-xml.sh [seconds]. A run of one input past 30 s counts as a hang (generous: the machine may be shared).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
cmake -S "$root/tools/fuzz" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
cmake --build "$root/build-fuzz"
corpus="$root/build-fuzz/corpus"
mkdir -p "$corpus"
cp -n "$root"/tools/fuzz/seeds/* "$corpus"/
"$root/build-fuzz/qz_fuzz_safe_xml" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -dict="$root/tools/fuzz/xml.dict" "$corpus"
