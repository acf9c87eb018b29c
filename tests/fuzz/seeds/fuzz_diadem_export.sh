#!/usr/bin/env bash
# Seeds for fuzz_diadem_export: raw-signal files with and without noise, of
# both header layouts.
# usage: fuzz_diadem_export.sh KELSYNTH CORPUS
set -euo pipefail
k=$1; c=$2
mkdir -p "$c"
"$k" out="$c/current.vmd" samples=8
"$k" out="$c/noise.vmd" samples=8 noise=1 channels=X1,Y1,Z1,X2,Y2,Z2
"$k" out="$c/old.vmd" samples=8 layout=pre810
