#!/usr/bin/env bash
# Builds the plug-in validator and the two processors as VST3 bundles (the instrument, and the
# program's main processor through app/CreateProcessor.cpp) from this tree, and validates both.
#   scripts/validate.sh [variant...]      variants: release debug tsan (default: all three)
#     release  strictness 10, --randomise
#     debug    Debug bundles, strictness 10, --repeat 5 --randomise; fails on a JUCE assertion
#              other than JUCE's own at shutdown (its image cache's timer, juce_Timer.cpp:325)
#     tsan     validator and bundles under ThreadSanitizer, strictness 10, --randomise; fails on
#              any report but those of JUCE's own plug-in wrapper named, each with its reason, in
#              scripts/validation/tsan-juce.supp (how many it matched is in the summary)
# Environment: WORK (default <tree>/build-validate), JOBS (3), SEED (0x5eed),
#   PLUGINVAL_SOURCE (the validator's source archive, default ../shared/validator/), BUILD_ONLY=1.
# Too long for CI: it stays a developer's tool. Each run's log and time are in WORK/logs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
WORK="${WORK:-$root/build-validate}"
JOBS="${JOBS:-3}"
SEED="${SEED:-0x5eed}"
PLUGINVAL_SOURCE="${PLUGINVAL_SOURCE:-$root/../shared/validator/pluginval-src.tar.gz}"
[ -f "$PLUGINVAL_SOURCE" ] || PLUGINVAL_SOURCE=/work/shared/validator/pluginval-src.tar.gz
variants=("$@")
((${#variants[@]})) || variants=(release debug tsan)
# Assertions that JUCE itself raises at unload, not the project's.
juce_own_assertions='juce_Timer\.cpp:325'
# Races inside JUCE's own plug-in wrapper, not the project's.
juce_own_races="$root/scripts/validation/tsan-juce.supp"

[ -f /usr/include/ladspa.h ] || { echo "the validator's LADSPA host needs ladspa.h (apt-get install ladspa-sdk)" >&2; exit 2; }
export CCACHE_BASEDIR="$root" CCACHE_SLOPPINESS=time_macros
mkdir -p "$WORK/logs"
now() { date +%s; }

unpack_validator() {
    local src="$WORK/pluginval-src"
    if [ ! -f "$src/CMakeLists.txt" ] || [ "$PLUGINVAL_SOURCE" -nt "$src/CMakeLists.txt" ]; then
        rm -rf "$src" && mkdir -p "$src"
        tar -xzf "$PLUGINVAL_SOURCE" -C "$src"
        touch "$src/CMakeLists.txt"
    fi
    echo "$src"
}

build_validator() { # tsan: ON/OFF; prints the executable
    local tsan=$1 dir="$WORK/pluginval-$1" t
    t=$(now)
    cmake -S "$root/scripts/validation/pluginval" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPLUGINVAL_SOURCE="$(unpack_validator)" -DPLUGINVAL_TSAN="$tsan" > "$WORK/logs/pluginval-$tsan.configure.log"
    cmake --build "$dir" -j "$JOBS" > "$WORK/logs/pluginval-$tsan.build.log" 2>&1 \
        || { tail -30 "$WORK/logs/pluginval-$tsan.build.log" >&2; exit 2; }
    echo "validator (tsan $tsan) built in $(($(now) - t)) s" >&2
    echo "$dir/pluginval/pluginval_artefacts/RelWithDebInfo/pluginval"
}

build_bundles() { # build type, tsan ON/OFF; prints the folder holding the bundles
    local type=$1 tsan=$2 dir="$WORK/bundles-$1-tsan$2" t
    t=$(now)
    cmake -S "$root/scripts/validation" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQZ_TSAN="$tsan" \
        > "$WORK/logs/bundles-$type-$tsan.configure.log"
    cmake --build "$dir" -j "$JOBS" --target QZSorvelVST3_VST3 QZDornaVST3_VST3 \
        > "$WORK/logs/bundles-$type-$tsan.build.log" 2>&1 \
        || { tail -30 "$WORK/logs/bundles-$type-$tsan.build.log" >&2; exit 2; }
    echo "bundles ($type, tsan $tsan) built in $(($(now) - t)) s" >&2
    echo "$dir"
}

status=0
summary="$WORK/logs/summary.txt"
validate() { # variant, validator, bundle folder, build type, validator options...
    local variant=$1 pv=$2 bundles=$3 type=$4; shift 4
    local name product log home t rc verdict asserts ours tsan_reports suppressed
    for name in Sorvel Dorna; do
        product="QZ $name"
        log="$WORK/logs/$variant-$name.log"
        home="$WORK/home/$variant-$name"
        rm -rf "$home" && mkdir -p "$home"
        t=$(now)
        set +e
        # A fresh HOME per run: the program's data folder starts empty and the user's is untouched.
        env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" \
            xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
            "$pv" --strictness-level 10 --random-seed "$SEED" "$@" \
            --validate "$bundles/QZ${name}VST3_artefacts/$type/VST3/$product.vst3" > "$log" 2>&1
        rc=$?
        set -e
        asserts=$(grep -o 'JUCE Assertion failure in [^ ]*' "$log" | sort | uniq -c || true)
        ours=$(grep -o 'JUCE Assertion failure in [^ ]*' "$log" | grep -Ev "$juce_own_assertions" || true)
        tsan_reports=$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)
        # Lines under "ThreadSanitizer: Matched N suppressions" read "<count> <suppression>".
        suppressed=$(awk '/^ThreadSanitizer: Matched/ { on = 1; next } on && $1 ~ /^[0-9]+$/ { n += $1; next } { on = 0 } END { print n + 0 }' "$log")
        verdict=PASS
        if ((rc != 0)) || [ -n "$ours" ] || ((tsan_reports > 0)); then verdict="FAIL(rc $rc)"; status=1; fi
        printf '%-8s %-7s %-12s %5d s  %3d failed checks  %3d assertions (%d the project'"'"'s)  %3d tsan reports (%d JUCE'"'"'s suppressed)  %s\n' \
            "$variant" "$name" "$verdict" "$(($(now) - t))" "$(grep -c '^!!!' "$log" || true)" \
            "$(grep -c 'JUCE Assertion failure' "$log" || true)" "$(grep -c . <<< "$ours" || true)" \
            "$tsan_reports" "$suppressed" "$*" | tee -a "$summary"
        [ -z "$asserts" ] || sed 's/^/           /' <<< "$asserts"
    done
}

: > "$summary"
for variant in "${variants[@]}"; do
    case "$variant" in
        release) pv=$(build_validator OFF); b=$(build_bundles RelWithDebInfo OFF); type=RelWithDebInfo; opts=(--randomise) ;;
        debug)   pv=$(build_validator OFF); b=$(build_bundles Debug OFF); type=Debug; opts=(--repeat 5 --randomise) ;;
        tsan)    pv=$(build_validator ON); b=$(build_bundles RelWithDebInfo ON); type=RelWithDebInfo; opts=(--randomise)
                 export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0 second_deadlock_stack=1 report_signal_unsafe=0} suppressions=$juce_own_races print_suppressions=1" ;;
        *) echo "unknown variant: $variant (release, debug, tsan)" >&2; exit 2 ;;
    esac
    [ "${BUILD_ONLY:-0}" = 1 ] || validate "$variant" "$pv" "$b" "$type" "${opts[@]}"
done
[ "${BUILD_ONLY:-0}" = 1 ] || { echo; echo "summary (logs in $WORK/logs):"; cat "$summary"; }
exit $status
