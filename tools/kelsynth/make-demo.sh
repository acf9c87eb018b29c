#!/usr/bin/env bash
# Writes a small demo folder of synthetic meter files with kelsynth.
# usage: make-demo.sh KELSYNTH FOLDER
# Its own files are written anew on every run, so a folder made by an older
# kelsynth gets the files of the current one. What a user put there stays:
# files of other names are never touched, a file of the script's names that
# differs from what the script last wrote there is kept as it is, and one of
# those names the script did not record (made by an older script, or a
# user's) is set aside as NAME.old before it is replaced, and only when it
# is older than kelsynth or this script.
set -euo pipefail
kelsynth=${1:?usage: make-demo.sh KELSYNTH FOLDER}
folder=${2:?usage: make-demo.sh KELSYNTH FOLDER}
mkdir -p "$folder"
# One line per file written here: its SHA-256 and its name.
made=$folder/.kelsynth-made
touch "$made"

recorded() { awk -v n="$1" '$2 == n { print $1 }' "$made"; }

make() {
  local name=$1; shift
  local file=$folder/$name sum
  if [ -e "$file" ]; then
    sum=$(recorded "$name")
    if [ -n "$sum" ]; then
      if [ "$(sha256sum <"$file" | cut -d' ' -f1)" != "$sum" ]; then
        echo "make-demo: $name was changed after it was written; left as it is" >&2
        return 0
      fi
    elif [ "$file" -nt "$kelsynth" ] && [ "$file" -nt "${BASH_SOURCE[0]}" ]; then
      return 0
    else
      mv -f "$file" "$file.old"
    fi
  fi
  # Written beside it first (its extension tells kelsynth the kind), so a
  # failed run leaves the older file.
  "$kelsynth" "out=$folder/.new-$name" "$@"
  mv -f "$folder/.new-$name" "$file"
  sum=$(sha256sum <"$file" | cut -d' ' -f1)
  { awk -v n="$name" '$2 != n' "$made"; echo "$sum $name"; } >"$made.new"
  mv -f "$made.new" "$made"
}

wholebody=(kind=1 standard=2 criteria=0 channels=X1,Y1,Z1 weightings=3,3,7 kfactors=1.4,1.4,1
           scales=0.0005,0.0005,0.0005 signals=sine:4:0.8,sine:6.3:0.6,sine:8:1.2)
handarm=(kind=0 standard=51 channels=X1,Y1,Z1 weightings=9,9,9 kfactors=1,1,1
         scales=0.005,0.005,0.005 signals=sine:31.5:12,sine:63:8,sine:125:20)

make wholebody.vmd "${wholebody[@]}" rate=1200 samples=12000 start=2024-03-05T08:30:00 id=Radlader_Sitz
make wholebody_noise.vmd "${wholebody[@]}" rate=1200 samples=12000 noise=1 start=2024-03-05T09:00:00 id=Radlader_Ton
make handarm.vmd "${handarm[@]}" rate=5000 samples=25000 start=2024-03-06T10:15:30 id=Bohrhammer
make handarm_pre810.vmd "${handarm[@]}" layout=pre810 rate=5000 samples=25000 start=2004-06-01T14:00:00 id=Schleifer_alt software=V0.9
# The level files' 60-s periods are alike, each a signal of one shape: its
# running r.m.s. L is the sines' r.m.s. below; a_w is 1.25 L (0.57, 0.42,
# 0.85 m/s^2, the characteristic-value file's); one second of the period
# runs at 2 L (its MTVV, the file's too: 0.91, 0.68, 1.36 m/s^2), the other
# 59 s at the r.m.s. that leaves a_w at 1.25 L, both parts sinusoidal
# (mean a^4 = 1.5 rms^4), so a period's VDV is
#   (1.5 * (59 * r^4 + 1 * (2 L)^4))^(1/4) = 3.8892 L,   r^2 = (60 * 1.25^2 - 2^2) / 59 * L^2,
# above the 60^(1/4) * a_w that no signal of that a_w goes below, and the
# 120 periods give the file's VDV, 120^(1/4) * 3.8892 L (5.83, 4.37,
# 8.74 m/s^1.75).
longterm=(signals=sine:4:0.64,sine:6.3:0.48,sine:8:0.96 levels=1,1.25,2,3.8892)
make wholebody_longterm.vlt "${wholebody[@]}" "${longterm[@]}" period=60 samples=120 start=2024-03-07T06:00:00 id=Stapler_Schicht
make wholebody_longterm_noise.vlt "${wholebody[@]}" "${longterm[@]}" period=60 samples=120 noise=1 start=2024-03-08T06:00:00 id=Stapler_Ton
# Characteristic-value files of the whole-body recordings (converter summaries, KelScope).
wbvalues=(kind=1 standard=2 criteria=0 channels=X1,Y1,Z1 weightings=3,3,7 kfactors=1.4,1.4,1)
make wholebody.vcd "${wbvalues[@]}" aw=0.57,0.42,0.85 mtvv=0.9,0.7,1.4 vdv=4.2,3.1,6.3 duration=10 start=2024-03-05T08:30:00
make wholebody_longterm.vcd "${wbvalues[@]}" aw=0.57,0.42,0.85 mtvv=0.91,0.68,1.36 vdv=5.83,4.37,8.74 duration=7200 start=2024-03-07T06:00:00
