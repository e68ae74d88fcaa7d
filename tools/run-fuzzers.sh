#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree for a bounded time, all at once (one core each);
# fails when any target finds a crash or a sanitizer report.
set -uo pipefail
dir=$(cd "$1" && pwd); seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
targets=("$dir"/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then echo "fuzz: no targets built"; exit 0; fi
pids=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="$dir/fuzz-corpus/$name"; mkdir -p "$corpus" "$dir/fuzz-crashes/$name"
  seeds="$here/../fuzz/seeds/${name%_fuzz}"
  extra=(); [[ -d "$seeds" ]] && extra+=("$seeds")
  echo "fuzz: $name for ${seconds}s"
  (cd "$dir/fuzz-crashes/$name" && "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 "$corpus" "${extra[@]}" >"$dir/$name.log" 2>&1) &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then
    echo "fuzz: $name ok, $(grep -oE 'number_of_executed_units: [0-9]+' "$dir/$name.log" | grep -oE '[0-9]+') runs"
  else
    echo "fuzz: $name FAILED"; tail -n 40 "$dir/$name.log"; failed=1
  fi
done
exit $failed
