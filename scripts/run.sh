#!/usr/bin/env bash
# Installs what is missing, builds QZ-Dorna and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -- QZDornaApp_Standalone
exec "$root/build/app/QZDornaApp_artefacts/RelWithDebInfo/Standalone/QZ-Dorna" "$@"
