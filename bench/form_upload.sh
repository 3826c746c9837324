#!/usr/bin/env bash
# A 1 GiB multipart upload from disk to the Python upload sink, received
# intact (the sink's MD5 of the file part must match) with a flat peak
# resident size. Passes when the peak grew by less than 32 MiB. Needs about
# 1 GiB of free space for the upload's temporary body (the source file is
# sparse). Run on demand:
#   bash bench/form_upload.sh        (builds the plain configuration first)
# PELLORAN_BENCH_SIZE_MIB sets another size (default 1024).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build plain --target bench_form_upload_bench >/dev/null
work=$(mktemp -d)
trap 'kill "${sink_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# Sparse, with marks along the way so that a lost or moved piece shows.
python3 - "$work/large.bin" "${PELLORAN_BENCH_SIZE_MIB:-1024}" <<'PY'
import sys
size = int(sys.argv[2]) << 20
with open(sys.argv[1], "wb") as f:
    for at in range(0, size, 7 << 20):
        f.seek(at)
        f.write(b"mark %d" % at)
    f.truncate(size)
PY
md5=$(md5sum "$work/large.bin" | cut -d' ' -f1)

coproc SINK { exec python3 tests/fixtures/http/upload_sink.py; }
sink_pid=$SINK_PID
read -r port <&"${SINK[0]}"

out=$(PELLORAN_HOME=$work/home PELLORAN_BENCH_SINK_URL="http://127.0.0.1:$port/form" PELLORAN_BENCH_FILE="$work/large.bin" \
  PELLORAN_BENCH_MD5="$md5" build/plain/bench/bench_form_upload_bench --benchmark_format=console 2>&1)
echo "$out"
growth=$(echo "$out" | grep -o 'peak_rss_growth_MiB=[0-9.]*' | cut -d= -f2)
if [ -z "$growth" ]; then echo "FAIL: no result"; exit 1; fi
if python3 -c "import sys; sys.exit(0 if float('$growth') < 32 else 1)"; then
  echo "PASS: ${PELLORAN_BENCH_SIZE_MIB:-1024} MiB received intact, peak resident size grew by $growth MiB"
else
  echo "FAIL: peak resident size grew by $growth MiB"; exit 1
fi
