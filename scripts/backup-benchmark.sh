#!/usr/bin/env bash
# The backup and the restore of 1 GiB of Data beside 7z on the same folder, in the same
# run: the program (backup_benchmark of a benchmark build, and of the Windows build under
# Wine when there is one) against `7z a -tzip -mx0` and `7z x`. The program flushes what
# it writes to the disk before it puts it in place; 7z does not, so 7z is timed also
# with a sync after it. Prints numbers; judges none.
# Usage: scripts/backup-benchmark.sh BENCH_BUILD_DIR
set -euo pipefail

build_dir=$(cd "${1:?usage: backup-benchmark.sh BENCH_BUILD_DIR}" && pwd)
scripts=$(cd "$(dirname "$0")" && pwd)
work=$build_dir/bench-work/backup
data=$work/program/Data
win_build=$(dirname "$build_dir")/win
mkdir -p "$work"

# 1 GiB in 336 containers of 1 to 32 MiB, random so that nothing compresses, beside a
# small address book and notebook. Made once and kept between runs.
make_data() {
  rm -rf "$work/program"
  mkdir -p "$data"
  local i count=0
  add() {  # add NUMBER SIZE_IN_MIB
    for ((i = 0; i < $1; i++)); do
      head -c $(($2 << 20)) /dev/urandom >"$data/entry-$count.dpg"
      count=$((count + 1))
    done
  }
  add 16 32
  add 64 4
  add 256 1
  head -c 4096 /dev/urandom >"$data/AddresList.dat"
  head -c 4096 /dev/urandom >"$data/Events.dat"
  touch "$work/program/.complete"
}
[[ -f $work/program/.complete ]] || make_data
bytes=$(find "$data" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
printf 'Data: %d files, %.1f MiB\n' "$(find "$data" -type f | wc -l)" "$(awk -v b="$bytes" 'BEGIN { print b / 1048576 }')"

now() { date +%s.%N; }
# seconds COMMAND...: the median of three runs; CLEAN (a command) runs before each.
seconds() {
  local run start end times=()
  for run in 1 2 3; do
    eval "$CLEAN"
    sync
    start=$(now)
    "$@" >/dev/null || {
      echo "failed: $*" >&2
      exit 1
    }
    end=$(now)
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 2p
}
report() {  # report LABEL SECONDS [BASE_SECONDS]
  awk -v label="$1" -v t="$2" -v base="${3:-}" -v b="$bytes" 'BEGIN {
    printf "%-40s %7.2f s %8.1f MiB/s", label, t, b / 1048576 / t
    if (base != "") printf "   %.2fx of 7z", t / base
    printf "\n" }'
}
sevenzip_backup() { (cd "$data" && 7z a -tzip -mx0 "$work/7z.zip" . >/dev/null); }
sevenzip_backup_synced() { sevenzip_backup && sync; }
sevenzip_restore() { 7z x -y -o"$work/7z-out" "$work/7z.zip" >/dev/null; }
sevenzip_restore_synced() { sevenzip_restore && sync; }

cat "$data"/* >/dev/null

echo
echo "== Backup of Data: the program beside 7z a -tzip -mx0"
CLEAN='rm -f "$work/7z.zip"'
seven=$(seconds sevenzip_backup)
seven_synced=$(seconds sevenzip_backup_synced)
CLEAN='rm -f "$work/program.zip"'
program=$(seconds "$build_dir/backup_benchmark" backup "$work/program" "$work/program.zip")
report "7z a -tzip -mx0" "$seven"
report "7z a -tzip -mx0, then sync" "$seven_synced"
report "backup (native, flushed)" "$program" "$seven"
awk -v t="$program" -v s="$seven_synced" 'BEGIN { printf "%-40s %7s   %.2fx of 7z with sync\n", "", "", t / s }'

echo
echo "== Restore of that backup: the program (check, write, restamp, swap) beside 7z x"
CLEAN='rm -rf "$work/7z-out"'
seven_x=$(seconds sevenzip_restore)
seven_x_synced=$(seconds sevenzip_restore_synced)
mkdir -p "$work/restore"
CLEAN='rm -rf "$work/restore/Data" "$work/restore"/Data-*'
restore=$(seconds "$build_dir/backup_benchmark" restore "$work/restore" "$work/program.zip")
report "7z x" "$seven_x"
report "7z x, then sync" "$seven_x_synced"
report "restore (native, flushed)" "$restore" "$seven_x"
awk -v t="$restore" -v s="$seven_x_synced" 'BEGIN { printf "%-40s %7s   %.2fx of 7z with sync\n", "", "", t / s }'

if [[ -f $win_build/CMakeCache.txt ]]; then
  cmake --build "$win_build" --target backup_benchmark >/dev/null
  echo
  echo "== The same with the Windows program's code under Wine (7z natively, as above)"
  echo "   Most of this is Wine's bcrypt SHA-256, far slower than Windows' own CNG."
  wine_run() { BUILD_ROOT=$(dirname "$build_dir") "$scripts/with-wine.sh" wine "$win_build/backup_benchmark.exe" "$@"; }
  CLEAN='rm -f "$work/wine.zip"'
  wine_backup=$(seconds wine_run backup "Z:$work/program" "Z:$work/wine.zip")
  report "backup (Wine, flushed)" "$wine_backup" "$seven"
  CLEAN='rm -rf "$work/restore/Data" "$work/restore"/Data-*'
  wine_restore=$(seconds wine_run restore "Z:$work/restore" "Z:$work/wine.zip")
  report "restore (Wine, flushed)" "$wine_restore" "$seven_x"
else
  echo "No Windows build in $win_build (make build first): the backup under Wine left out"
fi
rm -rf "$work/7z.zip" "$work/7z-out" "$work/program.zip" "$work/wine.zip" "$work/restore"
