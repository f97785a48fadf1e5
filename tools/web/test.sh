#!/usr/bin/env bash
# The browser build's tests (tools/test.sh runs them after the native build):
# builds it, plays the walkthroughs under Node to the very bytes the native
# binary prints, then drives the page in headless Chromium.
# usage: tools/web/test.sh NATIVE_BINARY
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-build/pilgrim}
./tools/web.sh --build-only
if compgen -G "res/walkthrough/ending*.txt" >/dev/null; then
  python3 tests/web/node_walkthroughs.py "$native" build-web/pilgrim.js res/walkthrough
fi
python3 tests/web/node_walkthroughs.py "$native" build-web/pilgrim.js tests/fixtures/starter/walkthrough \
  --cfg tests/fixtures/starter/ResCfgs
# puppeteer-core drives Debian's chromium; npm brings only it.
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node tests/web/browser_test.mjs build-web "$native"
