#!/usr/bin/env bash
# Runs every benchmark of a benchmark build, then compares the save of a large entry with
# cp and 7z (store only) on the same files on the same disk. Prints numbers; judges none.
set -euo pipefail

build_dir=$(cd "${1:?usage: run-benchmarks.sh BUILD_DIR}" && pwd)
work=$build_dir/bench-work
files=$work/files
mkdir -p "$work"

# About 900 MiB in 200 files of 1 KiB to 100 MiB, random so that nothing compresses.
# Made once and kept between runs.
make_files() {
  local count=0
  rm -rf "$files"
  mkdir -p "$files"
  add() {  # add NUMBER SIZE_IN_KIB
    local i
    for ((i = 0; i < $1; i++)); do
      head -c $(($2 * 1024)) /dev/urandom >"$files/file-$count.bin"
      count=$((count + 1))
    done
  }
  add 4 102400
  add 10 25600
  add 20 10240
  add 40 1024
  local size
  for ((size = 1; size <= 126; size++)); do add 1 "$size"; done
  touch "$files/.complete"
}
[[ -f $files/.complete ]] || make_files
total_bytes=$(find "$files" -type f -name 'file-*' -printf '%s\n' | awk '{ s += $1 } END { print s }')
file_count=$(find "$files" -type f -name 'file-*' | wc -l)
printf 'Files: %d, %.1f MiB\n' "$file_count" "$(awk -v b="$total_bytes" 'BEGIN { print b / 1048576 }')"

now() { date +%s.%N; }
report() {  # report LABEL START END
  awk -v label="$1" -v s="$2" -v e="$3" -v b="$total_bytes" \
    'BEGIN { t = e - s; printf "%-28s %8.2f s %9.1f MiB/s\n", label, t, b / 1048576 / t }'
}
# Every tool reads the files from the page cache.
cat "$files"/file-* >/dev/null

echo
echo "== Google Benchmark (the save includes flushing the container to the disk)"
(cd "$work" && FOLVANE_BENCH_FILES=$files "$build_dir/entry_package_benchmark" --benchmark_counters_tabular=true)
(cd "$work" && "$build_dir/archive_commands_benchmark" --benchmark_counters_tabular=true)
(cd "$work" && "$build_dir/address_book_benchmark" --benchmark_counters_tabular=true)
(cd "$work" && "$build_dir/data_listing_benchmark" --benchmark_counters_tabular=true)
(cd "$work" && "$build_dir/vault_file_access_benchmark" --benchmark_counters_tabular=true)

echo
echo "== The version store: what the history adds to a save"
(cd "$work" && "$build_dir/version_store_benchmark" "$files")

echo
echo "== Sealed files: 900 MiB written and read back sealed, beside plain"
(cd "$work" && "$build_dir/sealed_file_benchmark")

echo
echo "== The encrypted archive: an entry of these files through the vault beside the plain archive, and a new password"
(cd "$work" && "$build_dir/encrypted_archive_benchmark" "$files")
win_build=$(dirname "$build_dir")/win
if [[ -f $win_build/CMakeCache.txt ]]; then
  echo "The same under Wine, on CNG:"
  cmake --build "$win_build" --target sealed_file_wine_benchmark >/dev/null
  with_wine=$(cd "$(dirname "$0")" && pwd)/with-wine.sh
  (cd "$work" && BUILD_ROOT=$(dirname "$build_dir") "$with_wine" wine "$win_build/sealed_file_wine_benchmark.exe" 2>/dev/null)
fi
win_build=$(dirname "$build_dir")/win
if [[ -x $win_build/addres_list_wine_benchmark.exe ]]; then
  echo
  echo "== The address book's search under Wine, with the real list"
  BUILD_ROOT=$(dirname "$build_dir") "$(dirname "$0")/with-wine.sh" wine "$win_build/addres_list_wine_benchmark.exe"
fi

echo
echo "== The search of the real program under Wine: a keystroke with 500, 5,000 and 50,000 entries"
win_build=$(dirname "$build_dir")/win
if [[ -f $win_build/CMakeCache.txt ]]; then
  cmake --build "$win_build" --target Folvane archive_search_wine_benchmark >/dev/null
  # FOLVANE_BEFORE=path/to/an/older/Folvane.exe puts its figures beside today's.
  programs=("today=Z:$win_build/Folvane.exe")
  [[ -n ${FOLVANE_BEFORE:-} ]] && programs=("before=Z:$(realpath "$FOLVANE_BEFORE")" "${programs[@]}")
  BUILD_ROOT=$(dirname "$build_dir") "$(dirname "$0")/with-wine.sh" \
    wine "$win_build/archive_search_wine_benchmark.exe" "${programs[@]}" 2>/dev/null
  # The same with names of Chinese characters, the keystroke to all of them in pinyin.
  BUILD_ROOT=$(dirname "$build_dir") "$(dirname "$0")/with-wine.sh" \
    wine "$win_build/archive_search_wine_benchmark.exe" --chinese "${programs[@]}" 2>/dev/null
else
  echo "No Windows build in $win_build (make build first): the search under Wine left out"
fi

echo
echo "== Whole processes on the same files"
sync
rm -rf "$work/cp-copy"
start=$(now); cp -r "$files" "$work/cp-copy"; copied=$(now); sync; synced=$(now)
report "cp -r" "$start" "$copied"
report "cp -r, then sync" "$start" "$synced"
rm -rf "$work/cp-copy"

rm -f "$work/store.7z"
start=$(now); (cd "$files" && 7z a -mx0 "$work/store.7z" file-* >/dev/null); stored=$(now); sync; synced=$(now)
report "7z a -mx0" "$start" "$stored"
report "7z a -mx0, then sync" "$start" "$synced"
rm -f "$work/store.7z"

echo
echo "== Picture preview: sampling into a 300 x 300 frame, and decoding our own formats"
"$build_dir/picture_sampling_benchmark" --benchmark_counters_tabular=true

echo
echo "== Picture preview: one 6000 x 4000 JPEG, the program's decoder under Wine beside ImageMagick"
photo=$work/photo-6000x4000.jpg
[[ -f $photo ]] || convert -size 6000x4000 gradient:navy-orange -attenuate 0.3 +noise Gaussian -quality 90 "$photo"
win_dir=$(dirname "$build_dir")/win
if [[ -f $win_dir/CMakeCache.txt ]]; then
  cmake --build "$win_dir" --target picture_decode_benchmark >/dev/null
  BUILD_ROOT=$(dirname "$build_dir") "$(dirname "$0")/with-wine.sh" \
    wine "$win_dir/picture_decode_benchmark.exe" "Z:$photo" jpg
else
  echo "No Windows build in $win_dir (make build first): decoding under Wine left out"
fi
seconds_of() {  # seconds_of COMMAND...: the median of five runs
  local run start end times=()
  for run in 1 2 3 4 5; do
    start=$(now); "$@"; end=$(now)
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 3p
}
milliseconds() { awk -v s="$1" 'BEGIN { print s * 1000 }'; }
printf '%-36s %9.1f ms  (whole process, median of 5)\n' "convert photo.jpg null:" \
  "$(milliseconds "$(seconds_of convert "$photo" null:)")"
printf '%-36s %9.1f ms  (whole process, median of 5)\n' "convert photo.jpg -sample 300x300!" \
  "$(milliseconds "$(seconds_of convert "$photo" -sample '300x300!' null:)")"
# ImageMagick's own DCT scaling, to the smallest of 1/1 to 1/8 that is at least 600 x 400.
printf '%-36s %9.1f ms  (whole process, median of 5)\n' "convert -define jpeg:size=600x400" \
  "$(milliseconds "$(seconds_of convert -define jpeg:size=600x400 "$photo" -sample '300x300!' null:)")"

echo
echo "== The preview of the real program under Wine: large photos, beside ImageMagick on the same file"
large=$work/photo-8000x8000.jpg
small=$work/small.png
[[ -f $large ]] || convert -size 8000x8000 gradient:navy-orange -attenuate 0.3 +noise Gaussian -quality 90 "$large"
[[ -f $small ]] || convert -size 64x64 gradient:red-blue "$small"
if [[ -f $win_dir/CMakeCache.txt ]]; then
  cmake --build "$win_dir" --target Folvane preview_wine_benchmark >/dev/null
  programs=("today=Z:$win_dir/Folvane.exe")
  [[ -n ${FOLVANE_BEFORE:-} ]] && programs=("before=Z:$(realpath "$FOLVANE_BEFORE")" "${programs[@]}")
  BUILD_ROOT=$(dirname "$build_dir") "$(dirname "$0")/with-wine.sh" \
    wine "$win_dir/preview_wine_benchmark.exe" "Z:$photo" "Z:$large" "Z:$small" "${programs[@]}" 2>/dev/null
else
  echo "No Windows build in $win_dir (make build first): the preview under Wine left out"
fi

echo
echo "== The backup of 1 GiB of Data and its restore, beside 7z"
"$(dirname "$0")/backup-benchmark.sh" "$build_dir"

echo
echo "== Encrypting a plain archive of 1 GiB in 300 files, and decrypting it again"
(cd "$work" && "$build_dir/conversion_benchmark")

echo
echo "== The start's scan for another computer's files, plain and through the vault"
(cd "$work" && "$build_dir/takeover_scan_benchmark")
