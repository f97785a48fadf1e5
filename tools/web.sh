#!/usr/bin/env bash
# Plays the game in a browser: installs what is missing, builds the libraries
# (once; they are cached), builds the browser build into build-web/ and
# serves it on http://127.0.0.1:PORT/ (default 8080; --build-only stops
# after the build). Open the address in a browser, or on a phone's browser
# through a tunnel to this port, and add the page to the home screen.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port=${PORT:-8080}
for arg in "$@"; do
  case "$arg" in
    --build-only) serve=0 ;;
    --port=*) port=${arg#--port=} ;;
    *) echo "usage: tools/web.sh [--build-only] [--port=N]" >&2; exit 64 ;;
  esac
done
PILGRIM_WEB_PREFIX=$(./tools/web/setup.sh)
export PILGRIM_WEB_PREFIX
# Emscripten's optimiser finds Debian's acorn there.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j "${JOBS:-$(nproc)}"
if [ "$serve" = 1 ]; then
  echo "web: http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
fi
