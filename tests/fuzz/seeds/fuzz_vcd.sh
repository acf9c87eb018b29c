#!/usr/bin/env bash
# Seeds for the .vcd reader: one file per header variant.
set -euo pipefail
kelsynth=$1
corpus=$2
"$kelsynth" "out=$corpus/wholebody.vcd"
"$kelsynth" "out=$corpus/handarm.vcd" kind=0 standard=51 weightings=9,9,9
"$kelsynth" "out=$corpus/vdv_old.vcd" version=1100 criteria=2
"$kelsynth" "out=$corpus/kbf.vcd" standard=100 kbfmax=0.1,0.2,0.3 kbftimes=5,6,7
"$kelsynth" "out=$corpus/onorm.vcd" standard=9 unitkinds=3,4,0
"$kelsynth" "out=$corpus/building.vcd" kind=5 standard=101 flags=33,33,33 ppv=1,2,3
