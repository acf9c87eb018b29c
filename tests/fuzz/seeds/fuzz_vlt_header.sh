#!/usr/bin/env bash
# Seeds for fuzz_vlt_header: small level files.
# usage: fuzz_vlt_header.sh KELSYNTH CORPUS
set -euo pipefail
k=$1; c=$2
mkdir -p "$c"
"$k" out="$c/level.vlt" samples=3 period=60
"$k" out="$c/noise.vlt" samples=3 noise=1 channels=X1,Y2
"$k" out="$c/v1000.vlt" samples=2 version=1000 weightings=5,1,12
"$k" out="$c/norm9.vlt" samples=2 standard=9 kind=0
