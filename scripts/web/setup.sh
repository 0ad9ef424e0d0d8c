#!/usr/bin/env bash
# Installs what the web build and its tests need beyond scripts/setup.sh: Debian's emscripten,
# Chromium for the page tests, and the source-package lines the library build fetches from.
# Does nothing when all of it is there.
set -euo pipefail

packages=(emscripten chromium dpkg-dev ninja-build python3)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# apt-get source needs deb-src lines; they are added beside the machine's own lines, with
# the same mirrors, suites and keyring.
src_list=/etc/apt/sources.list.d/nightshift-web-src.sources
need_src=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    need_src=1
fi
[ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
else
    echo "web setup: need root or sudo to install: ${missing[*]} (and deb-src lines)" >&2
    exit 1
fi

if [ $need_src -eq 1 ]; then
    echo "web setup: adding deb-src lines in $src_list"
    tmp="$(mktemp)"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        # deb822: the same stanzas, as source lines.
        sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources |
            sed 's/^Types:.*/Types: deb-src/' >"$tmp"
    fi
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >>"$tmp"
    fi
    if [ ! -s "$tmp" ]; then
        echo "web setup: found no Debian package lines to copy as deb-src lines" >&2
        exit 1
    fi
    case "$(head -1 "$tmp")" in
        deb-src*) src_list="${src_list%.sources}.list" ;;
    esac
    "${sudo_cmd[@]}" install -m 644 "$tmp" "$src_list"
    rm -f "$tmp"
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
if [ ${#missing[@]} -gt 0 ]; then
    echo "web setup: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
