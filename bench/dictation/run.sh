#!/usr/bin/env bash
# Runs the dictation latency benchmark under a virtual desktop (see dictation_bench.cpp):
#     bench/dictation/run.sh [starts] [local dictations]
set -euo pipefail
cd "$(dirname "$0")/../.."
preset="${PRESET:-release}"
scripts/build "$preset" >/dev/null
cmake --build "build/$preset" --target bench_dictation >/dev/null

scripts/test-env -c dbus,x11,pulse,paste-target -- "build/$preset/bench/dictation/bench_dictation" "$@"
