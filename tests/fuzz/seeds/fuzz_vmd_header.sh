#!/usr/bin/env bash
# Seeds for fuzz_vmd_header: small raw-signal files of each layout.
# usage: fuzz_vmd_header.sh KELSYNTH CORPUS
set -euo pipefail
k=$1; c=$2
mkdir -p "$c"
"$k" out="$c/current.vmd" samples=8
"$k" out="$c/noise.vmd" samples=8 noise=1 channels=X1,Y1,Z1,X2,Y2,Z2
"$k" out="$c/handarm.vmd" samples=4 kind=0 channels=Z2 standard=51 weightings=9
"$k" out="$c/old.vmd" samples=8 layout=pre810
"$k" out="$c/v1000.vmd" samples=2 version=1000 software=V1.3.04 kind=4 standard=100
