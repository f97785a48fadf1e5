#!/usr/bin/env bash
# Installs the browser build's toolchain (Debian's emscripten, the acorn its
# optimiser needs, chromium for the tests) and builds the libraries the game
# links from Debian's own source packages into one prefix, cached under the
# source versions so a second run only checks. Prints the prefix's path last
# (the only line on standard output).
#
# The sources come through a private apt configuration (its own sources
# list, state and cache), so the machine's apt and its lists stay as they
# are.
set -euo pipefail

PACKAGES=(emscripten node-acorn chromium dpkg-dev xz-utils)
SOURCES=(libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer pugixml nlohmann-json3 cli11)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node's own packaging brings npm with it and conflicts with Debian's.
command -v npm >/dev/null || missing+=(npm)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "web setup: installing ${missing[*]}" >&2
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

cache=${PILGRIM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pilgrim-web}
aptdir="$cache/apt"
mkdir -p "$aptdir/lists/partial" "$aptdir/archives/partial" "$aptdir/sources.list.d" "$cache/src"

# The same archive as the machine's own list, for source packages.
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f"
    echo
  done
} >"$aptdir/sources.list.d/src.sources"
APT=(apt-get -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
  -o "Dir::State=$aptdir" -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir"
  -o "Dir::State::status=/var/lib/dpkg/status" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")

# The versions are the cache's key: known lists give them without a fetch.
versions() {
  for s in "${SOURCES[@]}"; do
    "${APT[@]}" source --print-uris --download-only "$s" 2>/dev/null |
      sed -n "s/^'[^']*' \([^ ]*\.dsc\) .*/\1/p"
  done
}
key=$(versions | sort | tr "\n" " " || true)
if [ "$(echo "$key" | wc -w)" -ne ${#SOURCES[@]} ]; then
  "${APT[@]}" update -qq >&2
  key=$(versions | sort | tr "\n" " " || true)
fi
if [ "$(echo "$key" | wc -w)" -ne ${#SOURCES[@]} ]; then
  echo "web setup: the source packages were not all found: $key" >&2
  exit 1
fi
# The recipe below is part of the key: a changed flag builds afresh.
hash=$( (echo "$key"; cat "$0") | sha256sum | cut -c1-16)
prefix="$cache/prefix-$hash"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi

export NODE_PATH=/usr/share/nodejs
jobs=${JOBS:-$(nproc)}
work="$cache/src/$hash"
rm -rf "$work" "$prefix"
mkdir -p "$work"
echo "web setup: building the libraries into $prefix" >&2
if ! (cd "$work" && "${APT[@]}" source --download-only -qq "${SOURCES[@]}" >&2); then
  # Lists older than the archive name versions it no longer has: once more
  # with fresh lists (and so perhaps a new key).
  rm -rf "$work"
  if [ -z "${PILGRIM_WEB_REFRESHED:-}" ]; then
    "${APT[@]}" update -qq >&2
    PILGRIM_WEB_REFRESHED=1 exec "$0" "$@"
  fi
  echo "web setup: the source packages cannot be fetched" >&2
  exit 1
fi
for dsc in "$work"/*.dsc; do
  (cd "$work" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null)
done
srcdir() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1; }

build() {  # build NAME SOURCE_DIR CMAKE_ARGS...
  local name=$1 dir=$2
  shift 2
  echo "web setup: $name" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
}

# The browser has no threads here; SDL's browser video and Web Audio remain.
build sdl2 "$(srcdir libsdl2)" -DSDL_THREADS=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2-ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build sdl2-image "$(srcdir libsdl2-image)" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
build sdl2-mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF
# The game throws and catches through wasm's own exceptions; the one C++
# library that is compiled must agree with it.
build pugixml "$(srcdir pugixml)" -DPUGIXML_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS=-fwasm-exceptions
build nlohmann-json "$(srcdir nlohmann-json3)" -DJSON_BuildTests=OFF
build cli11 "$(srcdir cli11)" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF

# SDL2_image's installed config still asks for the libpng and libjpeg it
# did not use: the stb backend decodes them itself.
for f in "$prefix"/lib/cmake/SDL2_image/*.cmake; do
  sed -i -e 's/^\( *\)find_dependency(PNG)/\1# stb decodes PNG/' \
         -e 's/^\( *\)find_dependency(JPEG)/\1# stb decodes JPEG/' "$f"
done
rm -rf "$work"
touch "$prefix/.done"
echo "$prefix"
