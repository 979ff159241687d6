#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given seconds each, on a corpus under
# the build folder that starts from the target's seed generator and keeps what the runs
# find. Crashes are written beside the corpus and end the script with a failure.
set -euo pipefail

build_dir=${1:?usage: run-fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:?usage: run-fuzzers.sh BUILD_DIR SECONDS}

shopt -s nullglob
targets=()
for binary in "$build_dir"/*_fuzz; do
  [[ -x $binary ]] && targets+=("$binary")
done
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "No fuzz targets in $build_dir" >&2
  exit 1
fi

status=0
for binary in "${targets[@]}"; do
  name=$(basename "$binary")
  corpus=$build_dir/corpus/$name
  artifacts=$build_dir/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  if [[ -x ${binary}_seeds ]]; then
    "${binary}_seeds" "$corpus"
  fi
  echo "Fuzzing $name for $seconds s ($(ls "$corpus" | wc -l) inputs in the corpus)"
  if ! "$binary" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
      >"$build_dir/$name.log" 2>&1; then
    echo "$name failed; see $build_dir/$name.log and $artifacts" >&2
    tail -n 40 "$build_dir/$name.log" >&2
    status=1
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$build_dir/$name.log" || true
  fi
done
exit $status
