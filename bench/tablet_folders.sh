#!/usr/bin/env bash
# The tablet's folder screen, A B A B for PELLORAN_BENCH_PAIRS pairs (at least
# 5), the median of the pair ratios with min and max:
# - a local folder of 5,000 files opened to its visible rows, against the
#   local content manager's listing call alone (target: at most 1.5x);
# - a device folder of 5,000 files on the simulated device paged to its end,
#   against curl fetching the same pages one after another with the app's
#   headers (target: at least 0.8x curl's page rate).
# Build first:   bash scripts/build plain --target bench_tablet_folders_bench
# Then:          bash bench/tablet_folders.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_tablet_folders_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
command -v curl >/dev/null || { echo "curl is needed"; exit 2; }
exec "$bench"
