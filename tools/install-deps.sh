#!/usr/bin/env bash
# Installs what building and testing need on Debian, and only what is missing.
# Runs as root with apt-get; for anyone else it prints the one command to run.
set -euo pipefail

packages=(
    make cmake
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686
    wine wine32:i386
    xvfb xdotool x11-apps imagemagick locales
)

is_installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

missing=()
for p in "${packages[@]}"; do
    is_installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

needs_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || needs_i386=1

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
