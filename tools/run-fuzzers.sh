#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree for a bounded time each; fails on the first crash.
set -euo pipefail
dir=$1; seconds=${2:-60}
shopt -s nullglob
targets=("$dir"/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then echo "fuzz: no targets built"; exit 0; fi
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="$dir/fuzz-corpus/$name"; mkdir -p "$corpus"
  seeds="$(dirname "$0")/../fuzz/seeds/${name%_fuzz}"
  extra=(); [[ -d "$seeds" ]] && extra+=("$seeds")
  echo "fuzz: $name for ${seconds}s"
  (cd "$dir" && "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$corpus" "${extra[@]}" 2>"$dir/$name.log") \
    || { echo "fuzz: $name failed"; tail -n 40 "$dir/$name.log"; exit 1; }
  grep -E 'stat::number_of_executed_units' "$dir/$name.log" || true
done
