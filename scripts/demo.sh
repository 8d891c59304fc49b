#!/usr/bin/env bash
# Install what is missing, build, and run the demonstration program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
exec build/bin/QELrt examples/hello.qel
