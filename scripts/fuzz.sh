#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for the given number of seconds, seeded with its
# corpus and regression inputs. New findings land in fuzz/artifacts/<target>/ and fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: fuzz.sh BUILD_DIR SECONDS}"
seconds="${2:?usage: fuzz.sh BUILD_DIR SECONDS}"

status=0
for target in "$build"/bin/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    work=$(mktemp -d)
    mkdir -p "fuzz/artifacts/$name"
    seeds=()
    for dir in "fuzz/corpus/$name" "fuzz/regressions/$name"; do
        [ -d "$dir" ] && seeds+=("$dir")
    done
    dict=()
    [ -f "fuzz/$name.dict" ] && dict=("-dict=fuzz/$name.dict")
    echo "== $name for ${seconds}s"
    if ! "$target" "$work" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -timeout=5 -print_final_stats=1 -artifact_prefix="fuzz/artifacts/$name/" 2>"$work.log"; then
        status=1
        tail -n 60 "$work.log"
    else
        grep -E '^stat::number_of_executed_units|^Done' "$work.log" || true
    fi
    rm -rf "$work" "$work.log"
done
exit $status
