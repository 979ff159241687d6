# Sourced by the other scripts: the one Wine environment of this repository.
# Everything lives under the build folder: the prefix, a sandbox HOME (so that the
# shell folders of Wine never point into the real home folder) and the X display.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${BUILD_ROOT:-$repo_root/build}

export WINEPREFIX=$build_root/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$build_root/winehome
# The desktop's trash, which Wine's Recycle Bin moves deleted files into, as a Linux
# desktop has it; without the folder Wine deletes for good.
export XDG_DATA_HOME=$HOME/.local/share
# The server socket lives under TMPDIR: every wine call must see the same one.
export TMPDIR=$build_root/winetmp
export LANG=C.UTF-8
mkdir -p "$HOME/Desktop" "$TMPDIR" "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info"

# Creates the prefix once and imports the settings; a prefix whose settings file
# changed is updated in place.
wine_prepare_prefix() {
  local stamp=$WINEPREFIX/.folvane-settings
  local settings=$repo_root/scripts/wine-settings.reg
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "Creating the Wine prefix in $WINEPREFIX"
    local log=$TMPDIR/wineboot.log
    if ! wineboot -i >"$log" 2>&1 || ! wineserver -w || [[ ! -f $WINEPREFIX/system.reg ]]; then
      wine_env_failed "wineboot could not set up the Wine prefix $WINEPREFIX" "$log" \
        "Try again; if it fails again, remove $WINEPREFIX and check that wine64 is installed (make deps)."
      return 1
    fi
  fi
  # A run that ended before it could put the display scaling back is undone here.
  if ! awk '/^\[/ { desktop = /^\[Control Panel\\\\Desktop\]/; next }
            desktop && /^"LogPixels"=dword:00000060$/ { found = 1 } END { exit !found }' "$WINEPREFIX/user.reg"; then
    rm -f "$stamp"
  fi
  if [[ ! -f $stamp ]] || ! cmp -s "$settings" "$stamp"; then
    local utf16=$build_root/winetmp/settings.reg
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$settings"; } >"$utf16"
    local log=$TMPDIR/regedit.log
    if ! wine regedit /S "$(winepath -w "$utf16")" >"$log" 2>&1 || ! wineserver -w; then
      wine_env_failed "The settings could not be written into the Wine prefix $WINEPREFIX" "$log" \
        "Try again; if it fails again, remove $WINEPREFIX so that it is made afresh."
      return 1
    fi
    cp "$settings" "$stamp"
  fi
  # Without Marlett the caption buttons show as the letters "0 1 r"; Wine ships its own.
  local marlett=/usr/share/wine/fonts/marlett.ttf
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  if ! cmp -s "$marlett" "$fonts/marlett.ttf"; then
    mkdir -p "$fonts"
    cp "$marlett" "$fonts/marlett.ttf"
  fi
}

# Says on stderr what could not be set up, the end of its log, and what to do; the
# caller returns 1, which ends a script under set -e.
wine_env_failed() {
  local what=$1 log=$2 advice=$3
  echo "$what." >&2
  if [[ -s $log ]]; then
    echo "Its last words ($log):" >&2
    tail -n 5 "$log" | sed 's/^/  /' >&2
  fi
  echo "$advice" >&2
}

# Starts Xvfb when there is no display; sets DISPLAY and xvfb_pid. Xvfb writes the
# number of the display it took into the fifo once it is ready.
xvfb_pid=
wine_ensure_display() {
  [[ -n ${DISPLAY:-} ]] && return 0
  local fifo=$TMPDIR/displayfd log=$TMPDIR/xvfb.log
  rm -f "$fifo"; mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >"$log" 2>&1 &
  xvfb_pid=$!
  local number=
  read -r -t 30 number <"$fifo" || true
  rm -f "$fifo"
  if [[ ! $number =~ ^[0-9]+$ ]]; then
    local why="it ended before it gave its display number"
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      why="it gave no display number within 30 seconds"
      kill "$xvfb_pid" 2>/dev/null || true
    fi
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    wine_env_failed "Xvfb did not start: $why" "$log" \
      "Try again, or set DISPLAY to a running X display (the package xvfb provides Xvfb: make deps)."
    return 1
  fi
  export DISPLAY=:$number
}

# A persistent server keeps program starts fast while tests run; the warm-up starts
# the services outside any pipeline of the caller.
wine_start_server() {
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1 || true
}

wine_stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}
