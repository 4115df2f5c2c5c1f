#!/usr/bin/env bash
# Installs what building and testing need on Debian, and only what is missing.
#   install-deps.sh [ARCH]
# ARCH is the Wine path the machine's tests take (tools/machine-arch, the default): i686, the
# 32-bit build under 32-bit Wine; x86_64, beside it a 64-bit build under 64-bit Wine. The 32-bit
# cross-compiler is needed on either path: the shipped program is the 32-bit one.
# Runs as root with apt-get; for anyone else it prints the one command to run.
set -euo pipefail
arch=${1:-$("$(dirname "$0")/machine-arch")}

packages=(
    make cmake googletest
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686
    wine
    xvfb xdotool x11-apps imagemagick locales
    openssl osslsigncode softhsm2 libengine-pkcs11-openssl
)
case $arch in
    i686) packages+=(wine32:i386) ;;
    x86_64) packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64) ;;
    *) echo "install-deps.sh: ARCH is i686 or x86_64, not '$arch'" >&2; exit 2 ;;
esac

is_installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

missing=()
for p in "${packages[@]}"; do
    is_installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

needs_i386=0
if [ "$arch" = i686 ]; then
    dpkg --print-foreign-architectures | grep -qx i386 || needs_i386=1
fi

command="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
[ $needs_i386 -eq 1 ] && command="dpkg --add-architecture i386 && $command"

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root with:" >&2
    echo "  sudo sh -c '$command'" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
sh -c "$command"
