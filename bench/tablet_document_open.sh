#!/usr/bin/env bash
# Tap to document menu for a 25 MiB document of the simulated device on the
# tablet's documents screen (a fresh document cache each round), against
# `curl -o` of the same file from the same device, A B A B for
# PELLORAN_BENCH_PAIRS pairs (at least 5): the median of the pair ratios of
# the rates. Target: at least 0.8x curl's rate.
# Build first:   bash scripts/build plain --target bench_tablet_document_open_bench
# Then:          bash bench/tablet_document_open.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_tablet_document_open_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
exec "$bench"
