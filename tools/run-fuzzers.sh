#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree for a bounded time; fails when any target finds a crash or a
# sanitizer report. Usage: run-fuzzers.sh <fuzz build dir> [seconds per target]
#   TAVIMO_FUZZ_JOBS   targets run at once (default: all at once, one core each)
#   TAVIMO_FUZZ_DATA   install data with the generated content for the targets that boot the system
#                      (default: the main build's data folder, build/data, when it exists)
# A long campaign: TAVIMO_FUZZ_SECONDS=600 TAVIMO_FUZZ_JOBS=4 ./tavimo test (or this script with 600). The
# corpus grows in <dir>/fuzz-corpus/<target> and is kept between runs; crashes land in <dir>/fuzz-crashes.
set -uo pipefail
dir=$(cd "$1" && pwd); seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z "${TAVIMO_FUZZ_DATA:-}" && -d "$here/../build/data" ]]; then export TAVIMO_FUZZ_DATA="$here/../build/data"; fi
shopt -s nullglob
targets=("$dir"/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then echo "fuzz: no targets built"; exit 0; fi
jobs=${TAVIMO_FUZZ_JOBS:-${#targets[@]}}
names=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="$dir/fuzz-corpus/$name"; mkdir -p "$corpus" "$dir/fuzz-crashes/$name"
  seeds="$here/../fuzz/seeds/${name%_fuzz}"
  extra=(); [[ -d "$seeds" ]] && extra+=("$seeds")
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
  echo "fuzz: $name for ${seconds}s"
  rm -f "$dir/$name.rc"
  (cd "$dir/fuzz-crashes/$name" && "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 "$corpus" "${extra[@]}" >"$dir/$name.log" 2>&1; echo $? >"$dir/$name.rc") &
  names+=("$name")
done
wait
failed=0
for name in "${names[@]}"; do
  if [[ "$(cat "$dir/$name.rc" 2>/dev/null)" == 0 ]]; then
    runs=$(grep -oE 'number_of_executed_units: [0-9]+' "$dir/$name.log" | grep -oE '[0-9]+')
    cov=$(grep -E '^#[0-9]+' "$dir/$name.log" | grep -oE 'cov: [0-9]+ ft: [0-9]+' | tail -n 1)
    echo "fuzz: $name ok, ${runs:-?} runs, ${cov:-no coverage line}, corpus $(ls "$dir/fuzz-corpus/$name" | wc -l)"
  else
    echo "fuzz: $name FAILED"; tail -n 40 "$dir/$name.log"; failed=1
  fi
done
exit $failed
