#!/bin/bash
# Runs the fuzz targets of a fuzz build one after another, each for SECONDS,
# on its corpus (build/fuzz/corpus/NAME, seeded from the demo's files and
# kept between runs), and says per target how many inputs ran and what was
# found (kept under build/fuzz/crashes/NAME/). Exit status 1 if anything was.
# The targets change folder as they start: every path given them is absolute.
#   fuzz/run.sh BUILD SECONDS [NAME...]
set -u
build=$(realpath "$1")/fuzz seconds=$2
shift 2
found=0
while IFS='|' read -r name dict seeds; do
    [ $# -eq 0 ] || [[ " $* " == *" $name "* ]] || continue
    corpus=$build/corpus/$name crashes=$build/crashes/$name log=$build/logs/$name.log
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    for seed in $seeds; do
        [ -f "$seed" ] && cp -n "$seed" "$corpus/"
    done
    VEK_FUZZ_CORPUS=$corpus "$build/fuzz_$name" "$corpus" -max_total_time="$seconds" -timeout=10 \
        -malloc_limit_mb=512 -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1 \
        -artifact_prefix="$crashes/" ${dict:+-dict="$dict"} > "$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    kept=$(find "$corpus" -type f | wc -l)
    if [ $status -eq 0 ]; then
        echo "fuzz $name: ${runs:-0} inputs in $seconds s, corpus $kept files: nothing found"
    else
        found=1
        echo "fuzz $name: ${runs:-?} inputs, status $status: FOUND $(ls -t "$crashes" | head -1) in $crashes (log $log)"
        grep -m1 -E 'ERROR|SUMMARY|runtime error' "$log"
    fi
done < "$build/targets.txt"
exit $found
