#!/usr/bin/env bash
# Runs one command inside the Wine environment: display, prefix and a persistent
# server are set up before it and torn down after it, whatever it returns.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
trap wine_stop EXIT
wine_ensure_display
wine_prepare_prefix
wine_start_server
"$@"
