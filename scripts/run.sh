#!/usr/bin/env bash
# make run: lays out a program folder holding Folvane.exe (the program makes its Data
# folder beside itself at its first start) and runs it under Wine. Without a display it
# runs on a virtual one and writes what the screen shows into the program folder.
# DPI=144 (150 %) or DPI=192 (200 %) runs it at that display scaling; the prefix is put
# back to 96 afterwards.
set -euo pipefail
program=$(realpath "$1")
folder=$2
tools=$(dirname "$program")

source "$(dirname "$0")/wine-env.sh"
mkdir -p "$folder"
cp "$program" "$folder/Folvane.exe"
folder=$(realpath "$folder")

headless=false
[[ -z ${DISPLAY:-} ]] && headless=true
dpi=${DPI:-96}
set_display_scaling() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
finish() {
  if [[ $dpi != 96 ]]; then set_display_scaling 96; fi
  wine_stop
}
trap finish EXIT
wine_ensure_display
wine_prepare_prefix
wine_start_server
if [[ $dpi != 96 ]]; then set_display_scaling "$dpi"; fi

echo "Starting $folder/Folvane.exe"
(cd "$folder" && exec wine Folvane.exe) &
program_pid=$!

if $headless; then
  echo "No display: Folvane runs on a virtual display (Xvfb) at DISPLAY=$DISPLAY."
  echo "  $folder/screen.png shows that screen, written every 2 seconds."
  echo "  $folder/main-window.png is written once the main window is up."
  echo "  Click with any X client on that display, for example: DISPLAY=$DISPLAY xdotool ..."
  (
    if wine "$tools/wait_for_window.exe" Vantrelle 3600 >/dev/null 2>&1; then
      sleep 1
      import -display "$DISPLAY" -window root "$folder/main-window.png" 2>/dev/null &&
        echo "The main window is up: $folder/main-window.png"
    fi
  ) &
  while kill -0 "$program_pid" 2>/dev/null; do
    import -display "$DISPLAY" -window root "$folder/screen.png" 2>/dev/null || true
    sleep 2
  done
fi
wait "$program_pid" || true
