# Sourced by the web scripts: where the web toolchain and the library cache live, and the
# environment Debian's emscripten needs on these machines.
#
# The cache sits outside the checkout, so every checkout and every later run shares it. Each
# set of libraries is kept under a key made of the compiler's version and the build script, so a
# change to either builds a fresh set beside the old one.
web_cache_root="${NIGHTSHIFT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nightshift-web}"
web_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The compiler's first line of --version, asked once a run (the web scripts call each other, and
# each question starts the compiler's Python).
emcc_version_line() {
    if [ -z "${NIGHTSHIFT_EMCC_VERSION:-}" ]; then
        # (sed, not head: head would stop reading early, and the compiler fails on the closed pipe)
        NIGHTSHIFT_EMCC_VERSION="$(emcc --version 2>/dev/null | sed -n 1p)"
        export NIGHTSHIFT_EMCC_VERSION
    fi
    printf '%s\n' "$NIGHTSHIFT_EMCC_VERSION"
}

web_key() {
    { emcc_version_line; cat "$web_scripts/build-libs.sh"; } | sha256sum | cut -c1-16
}

web_env() {
    local version
    emcc_version_line >/dev/null
    version="$(emcc_version_line | sed 's/.* \([0-9][0-9.]*\) .*/\1/')"
    # emscripten's own cache in /usr/share is read-only: it works from a writable copy.
    export EM_CACHE="$web_cache_root/emcache-$version"
    export EM_FROZEN_CACHE=
    export EM_IGNORE_SANITY=1
    # The node on some machines is not Debian's: the compiler's scripts need Debian's acorn.
    export NODE_PATH=/usr/share/nodejs
    if [ ! -f "$EM_CACHE/.complete" ]; then
        echo "web: copying emscripten's cache to $EM_CACHE"
        rm -rf "$EM_CACHE"
        mkdir -p "$web_cache_root"
        cp -r /usr/share/emscripten/cache "$EM_CACHE"
        touch "$EM_CACHE/.complete"
    fi
    web_prefix="$web_cache_root/libs-$(web_key)"
}
