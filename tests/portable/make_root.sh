#!/usr/bin/env bash
# Makes (once) the bare Debian 12 root that the portable test installs screen savers into: debootstrap's
# minbase, Xvfb, and the libraries a desktop has for every program (glibc, X11/xcb, GL, fontconfig,
# FreeType, a font) -- nothing of Qt, FFmpeg, SDL or FluidSynth. The root lives outside the clone and is
# reused; a root without its stamp (an interrupted run) is made again, one whose package list changed
# gets the new packages.
# Prints the root's folder on success. Exit 77: the mirror cannot be reached (the caller skips).
set -euo pipefail

root=${SKENVARA_PORTABLE_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/skenvara-portable-root}
packages=(
  xvfb
  libx11-6 libx11-xcb1 libxext6 libxrender1 libxi6 libxfixes3 libxkbcommon0 libxkbcommon-x11-0
  libxcb1 libxcb-render0 libxcb-shm0 libxcb-shape0 libxcb-xfixes0 libxcb-sync1 libxcb-randr0
  libxcb-xkb1 libxcb-xinput0 libxcb-glx0 libxcb-icccm4 libxcb-image0 libxcb-keysyms1
  libxcb-render-util0 libxcb-util1 libxcb-cursor0
  libxcursor1 libxrandr2 libxss1 libxau6 libxdmcp6 libsm6 libice6 libxcb-dri3-0
  libgl1 libegl1 libopengl0 libglx-mesa0 libgl1-mesa-dri libgbm1 libdrm2
  libfontconfig1 libfreetype6 fonts-dejavu-core
)
stamp_text="bookworm minbase: ${packages[*]}"
ready() { [ -f "$root/.skenvara-stamp" ] && [ "$(cat "$root/.skenvara-stamp")" = "$stamp_text" ]; }
if ready; then
  echo "$root"
  exit 0
fi

sources=/etc/apt/sources.list.d/debian.sources
mirror=$(awk '/^URIs:/ {print $2; exit}' "$sources" 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}

# One maker at a time: two test runs on the same machine share the root.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
if ready; then
  echo "$root"
  exit 0
fi

start=$(date +%s)
if [ ! -f "$root/.skenvara-base" ]; then
  work="$root.new"
  rm -rf "$work"
  if ! debootstrap --variant=minbase bookworm "$work" "$mirror" >"$root.log" 2>&1; then
    echo "make_root: debootstrap from $mirror failed (see $root.log)" >&2
    rm -rf "$work"
    exit 77
  fi
  cp "$sources" "$work/etc/apt/sources.list.d/" 2>/dev/null || true
  chroot "$work" useradd -m -u 4242 saveruser >>"$root.log" 2>&1
  touch "$work/.skenvara-base"
  rm -rf "$root"
  mv "$work" "$root"
fi
if ! chroot "$root" sh -c "DEBIAN_FRONTEND=noninteractive apt-get update &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${packages[*]} &&
    apt-get clean" >>"$root.log" 2>&1; then
  echo "make_root: installing the X packages into the root failed (see $root.log)" >&2
  exit 77
fi
echo "$stamp_text" >"$root/.skenvara-stamp"
echo "make_root: made $root in $(($(date +%s) - start)) s" >&2
echo "$root"
