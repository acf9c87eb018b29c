#!/usr/bin/env bash
# Seeds for fuzz_level_exports: small level files of each table layout.
# usage: fuzz_level_exports.sh KELSYNTH CORPUS
set -euo pipefail
k=$1; c=$2
mkdir -p "$c"
"$k" out="$c/level.vlt" samples=3 period=60
"$k" out="$c/noise.vlt" samples=3 noise=1 channels=X1,Y2 weightings=3,7
"$k" out="$c/norm9.vlt" samples=2 standard=9
"$k" out="$c/building.vlt" samples=2 kind=5 standard=101
