#!/bin/bash
# Time and peak memory of `tremoda-cli evaluate` on synthetic whole-body
# recordings (3 axes at 2734.7 Hz) of 1 and 8 hours, against two baselines:
#   convert-only  reading the file and writing its converted-signal caches;
#   io-only       the same, then for every channel as many cache bytes as the
#                 evaluation writes (weighted signal, both running r.m.s.,
#                 spectra) through the same writer, without arithmetic.
# The ratio column is evaluate / io-only: the evaluation's cost over the
# input and output it cannot avoid.
# The recordings carry the meter settings of "ISO 2631 Health" (Wd, Wd, Wk
# with k 1.4, 1.4, 1.0), so the evaluation preselects that definition and
# weights; the script stops when the evaluated a_w of an axis is not the
# sine's r.m.s. times the weighting's gain at its frequency (an evaluation
# that fell back to no weighting would be timed otherwise).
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
# Per axis: the sine's r.m.s. (amplitude / sqrt 2) and the gain of the axis's
# weighting at the sine's frequency: Wd at 4 and 8 Hz, Wk at 12.5 Hz.
expected_aw="0.70711:0.512 1.06066:0.253 1.41421:0.899"
check_weighted() {
    awk -v expected="$expected_aw" '
        BEGIN { n = split(expected, e, " ") }
        /"summary"/ { summary = 1 }
        summary && /"Values": \[/ {
            line = $0
            sub(/.*"Values": \[/, "", line)
            split(line, v, ",")
            axis++
            split(e[axis], x, ":")
            want = x[1] * x[2]
            if (v[3] < want * 0.97 || v[3] > want * 1.03) {
                printf "axis %d: a_w %s, weighted %.4f expected: not weighted as ISO 2631 Health\n", axis, v[3], want
                bad = 1
            }
        }
        END { if (axis != n) { print "summary holds " axis " axes, " n " expected"; bad = 1 } exit bad }
    ' "$1" || exit 1
}
printf "%-6s %-14s %10s %12s %8s\n" hours run seconds "peak MiB" ratio
for h in "${hours[@]}"; do
    samples=$(awk -v h="$h" -v r="$rate" 'BEGIN { printf "%d", h * 3600 * r }')
    file="$work/wb${h}h.vmd"
    "$bin/kelsynth" out="$file" rate=$rate samples="$samples" kind=1 standard=2 \
        channels=X1,Y1,Z1 weightings=3,3,7 kfactors=1.4,1.4,1.0 scales=0.0001,0.0001,0.0001 \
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
        [ "$mode" = evaluate ] && check_weighted "$work/out.json"
    done
    rm -f "$file"
done
