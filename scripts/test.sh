#!/usr/bin/env bash
# Install what is missing, build, and run every unit and end-to-end test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
ctest --test-dir build -j "$(nproc)" --output-on-failure
