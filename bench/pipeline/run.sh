#!/bin/bash
# Time and peak memory of `tremoda-cli evaluate` on synthetic whole-body
# recordings (3 axes at 2734.7 Hz) of 1 and 8 hours, against the baseline of
# reading the file and writing its cache files (--convert-only).
# Run by hand: bash bench/pipeline/run.sh BUILD_DIR [HOURS...]
# Needs /usr/bin/time (GNU time) and about 5 GB free under $TMPDIR per 8 h.
set -euo pipefail
build=${1:-build}
shift || true
[ $# -gt 0 ] && hours=("$@") || hours=(1 8)
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-pipeline-XXXXXX")
trap 'rm -rf "$work"' EXIT
rate=2734.7
printf "%-6s %-14s %10s %12s\n" hours run seconds "peak MiB"
for h in "${hours[@]}"; do
    samples=$(awk -v h="$h" -v r="$rate" 'BEGIN { printf "%d", h * 3600 * r }')
    file="$work/wb${h}h.vmd"
    "$bin/kelsynth" out="$file" rate=$rate samples="$samples" kind=1 standard=2 \
        channels=X1,Y1,Z1 weightings=3,3,2 scales=0.0001,0.0001,0.0001 \
        signals=sine:4:1,sine:8:1.5,sine:12.5:2 >/dev/null
    for mode in convert-only evaluate; do
        extra=()
        [ "$mode" = convert-only ] && extra=(--convert-only)
        sync
        /usr/bin/time -f "%e %M" -o "$work/time" \
            "$bin/tremoda-cli" evaluate "$file" "${extra[@]}" >"$work/out.json" 2>/dev/null
        read -r secs kib <"$work/time"
        printf "%-6s %-14s %10s %12d\n" "$h" "$mode" "$secs" $((kib / 1024))
        grep -q '"result": 0' "$work/out.json" || { echo "evaluate failed:"; head -5 "$work/out.json"; exit 1; }
    done
    rm -f "$file"
done
