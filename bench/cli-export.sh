#!/usr/bin/env bash
# corvane-cli export of a club against sqlite3 -csv of the same tables (each with its header).
#   bench/cli-export.sh PROGRAM_DIR [RUNS]
# PROGRAM_DIR is a club's program directory (Data/corvane.sqlite inside); it is only read,
# apart from the start's own upgrade commit. Prints the median milliseconds of both and the ratio.
set -euo pipefail
home="$1"; runs="${2:-3}"
cli="$(dirname "$0")/../build/bin/corvane-cli"
db="$home/Data/corvane.sqlite"
tables=$(sqlite3 "$db" "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours=(); floor=()
for i in $(seq "$runs"); do
  rm -rf "$out/ours" "$out/floor"; mkdir -p "$out/floor"
  t0=$(now); "$cli" --home "$home" export "$out/ours" >/dev/null; t1=$(now)
  ours+=($(( (t1 - t0) / 1000000 )))
  t0=$(now)
  for t in $tables; do sqlite3 -csv -header "$db" "SELECT * FROM \"$t\"" > "$out/floor/$t.csv"; done
  t1=$(now)
  floor+=($(( (t1 - t0) / 1000000 )))
done
o=$(printf '%s\n' "${ours[@]}" | median); f=$(printf '%s\n' "${floor[@]}" | median)
ob=$(du -sk "$out/ours" | cut -f1); fb=$(du -sk "$out/floor" | cut -f1)
printf 'export of every table  ours %s ms (%s KiB)  sqlite3 -csv %s ms (%s KiB)  ratio %s\n' \
  "$o" "$ob" "$f" "$fb" "$(awk -v a="$o" -v b="$f" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')"
