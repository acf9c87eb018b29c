#!/usr/bin/env bash
# Peak memory and time of each hostile Word template case, one process per
# case (GNU time's maximum resident set size), from templates written first.
# usage: bench/report/hostile_peaks.sh [BUILD_DIR]
set -euo pipefail
bin=${1:-build}/bin/bench_hostile_templates
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin" --write "$dir" | while read -r index name; do
  KEL_HOSTILE_TEMPLATES=$dir /usr/bin/time -f "%M %e" -o "$dir/time" \
    "$bin" --benchmark_filter="BM_HostileTemplate/$index/" --benchmark_format=csv >"$dir/out" 2>/dev/null
  read -r kb seconds <"$dir/time"
  refused=$(tail -1 "$dir/out" | awk -F, '{print $NF}')
  printf '%-22s %7s KB template  peak %6d MB  %6.2f s  refused: %s\n' "$name" \
    "$(( $(stat -c %s "$dir/$name.docx") / 1024 ))" $((kb / 1024)) "$seconds" "$refused"
done
