#!/bin/bash
# Time and peak memory of `tremoda-cli evaluate` on synthetic whole-body
# recordings (3 axes at 2734.7 Hz) of 1 and 8 hours, against two baselines:
#   convert-only  reading the file and writing its converted-signal caches;
#   io-only       the same, then for every channel as many cache bytes as the
#                 evaluation writes (weighted signal, both running r.m.s.,
#                 spectra) through the same writer, without arithmetic.
# The ratio column is evaluate / io-only: the evaluation's cost over the
# input and output it cannot avoid.
# Run by hand: bash bench/pipeline/run.sh BUILD_DIR [HOURS...]
# Needs /usr/bin/time (GNU time) and about 7 GB free under $TMPDIR per 8 h.
set -euo pipefail
build=${1:-build}
shift || true
[ $# -gt 0 ] && hours=("$@") || hours=(1 8)
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-pipeline-XXXXXX")
trap 'rm -rf "$work"' EXIT
rate=2734.7
printf "%-6s %-14s %10s %12s %8s\n" hours run seconds "peak MiB" ratio
for h in "${hours[@]}"; do
    samples=$(awk -v h="$h" -v r="$rate" 'BEGIN { printf "%d", h * 3600 * r }')
    file="$work/wb${h}h.vmd"
    "$bin/kelsynth" out="$file" rate=$rate samples="$samples" kind=1 standard=2 \
        channels=X1,Y1,Z1 weightings=3,3,2 scales=0.0001,0.0001,0.0001 \
        signals=sine:4:1,sine:8:1.5,sine:12.5:2 >/dev/null
    io=""
    for mode in convert-only io-only evaluate; do
        extra=()
        [ "$mode" != evaluate ] && extra=(--"$mode")
        sync
        /usr/bin/time -f "%e %M" -o "$work/time" \
            "$bin/tremoda-cli" evaluate "$file" "${extra[@]}" >"$work/out.json" 2>/dev/null
        read -r secs kib <"$work/time"
        ratio=""
        [ "$mode" = io-only ] && io=$secs
        [ "$mode" = evaluate ] && ratio=$(awk -v a="$secs" -v b="$io" 'BEGIN { if (b > 0) printf "%.2f", a / b }')
        printf "%-6s %-14s %10s %12d %8s\n" "$h" "$mode" "$secs" $((kib / 1024)) "$ratio"
        grep -q '"result": 0' "$work/out.json" || { echo "evaluate failed:"; head -5 "$work/out.json"; exit 1; }
    done
    rm -f "$file"
done
