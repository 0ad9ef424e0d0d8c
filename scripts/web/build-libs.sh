#!/usr/bin/env bash
# Builds the libraries the game links for the web, from Debian's source packages, with Debian's
# emscripten, into the library cache (see env.sh). Each library is built once; a finished one is
# marked and skipped on later runs, so an interrupted run picks up where it stopped.
set -euo pipefail
source "$(dirname "$0")/env.sh"
web_env

jobs="${NIGHTSHIFT_JOBS:-6}"
src_root="$web_cache_root/src"
work="$web_prefix/work"
mkdir -p "$src_root" "$work" "$web_prefix/include" "$web_prefix/lib"

# The node the compiler's checks run under rejects emcmake's default emulator flags.
emulator="/usr/bin/node;--no-experimental-fetch"

log() { echo "web libs: $*"; }

# Unpacks Debian's source package $1 into the source folder (once) and prints its folder.
source_of() {
    local pkg="$1" dir
    dir="$(find "$src_root/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -1)"
    if [ -z "$dir" ]; then
        rm -rf "$src_root/$pkg.part"
        mkdir -p "$src_root/$pkg.part"
        (cd "$src_root/$pkg.part" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
            # The source mirror can lack a package's .dsc; its upstream tarball is enough.
            (cd "$src_root/$pkg.part" && rm -rf ./* && apt-get source -qq --tar-only "$pkg" >/dev/null 2>&1 &&
                for t in *.orig.tar.*; do tar xf "$t"; done)
        } || { echo "web libs: could not fetch the source package $pkg (deb-src lines?)" >&2; return 1; }
        rm -rf "$src_root/$pkg"
        mv "$src_root/$pkg.part" "$src_root/$pkg"
        dir="$(find "$src_root/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)"
    fi
    echo "$dir"
}

done_mark() { [ -f "$web_prefix/.done-$1" ]; }
mark_done() { touch "$web_prefix/.done-$1"; }

cmake_lib() {
    local name="$1" pkg="$2"
    shift 2
    done_mark "$name" && return 0
    local src
    src="$(source_of "$pkg")"
    log "building $name from $(basename "$src")"
    rm -rf "$work/$name"
    emcmake cmake -S "$src" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$web_prefix" -DCMAKE_PREFIX_PATH="$web_prefix" \
        -DCMAKE_FIND_ROOT_PATH="$web_prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" "$@" >"$work/$name.log" 2>&1 ||
        { tail -30 "$work/$name.log" >&2; echo "web libs: configuring $name failed: $work/$name.log" >&2; return 1; }
    { cmake --build "$work/$name" -j"$jobs" && cmake --install "$work/$name"; } >>"$work/$name.log" 2>&1 ||
        { tail -30 "$work/$name.log" >&2; echo "web libs: building $name failed: $work/$name.log" >&2; return 1; }
    mark_done "$name"
}

build_sdl2() {
    cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}

build_sdl2_image() {
    cmake_lib sdl2_image libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SVG=ON \
        -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
        -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF \
        -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
        -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG=ON
}

build_sdl2_mixer() {
    cmake_lib sdl2_mixer libsdl2-mixer -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_VENDORED=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVE=ON
}

build_freetype() {
    cmake_lib freetype freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2_ttf() {
    cmake_lib sdl2_ttf libsdl2-ttf -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF \
        -DSDL2TTF_SAMPLES=OFF
}

build_openssl() {
    done_mark openssl && return 0
    local src
    src="$(source_of openssl)"
    log "building libcrypto from $(basename "$src")"
    rm -rf "$work/openssl"
    cp -r "$src" "$work/openssl"
    (
        cd "$work/openssl"
        emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine \
            no-sock no-tests no-async no-ui-console no-afalgeng no-secure-memory \
            --prefix="$web_prefix"
        sed -i 's/^CROSS_COMPILE=.*/CROSS_COMPILE=/' Makefile
        emmake make -j"$jobs" build_generated libcrypto.a
    ) >"$work/openssl.log" 2>&1 ||
        { tail -30 "$work/openssl.log" >&2; echo "web libs: building libcrypto failed: $work/openssl.log" >&2; return 1; }
    cp "$work/openssl/libcrypto.a" "$web_prefix/lib/"
    rm -rf "$web_prefix/include/openssl"
    cp -r "$work/openssl/include/openssl" "$web_prefix/include/"
    mark_done openssl
}

# Header-only libraries come from their installed Debian -dev packages.
copy_headers() {
    done_mark headers && return 0
    rm -rf "$web_prefix/include/tweeny"
    cp -r /usr/include/tweeny "$web_prefix/include/"
    mark_done headers
}

build_sdl2
build_sdl2_image
build_sdl2_mixer
build_freetype
build_sdl2_ttf
cmake_lib box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
cmake_lib fmt fmtlib -DFMT_TEST=OFF -DFMT_DOC=OFF
cmake_lib spdlog spdlog -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF
cmake_lib nlohmann_json nlohmann-json3 -DJSON_BuildTests=OFF
cmake_lib cli11 cli11 -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF
build_openssl
copy_headers
rm -rf "$work"
touch "$web_prefix/.complete"
log "ready in $web_prefix"
