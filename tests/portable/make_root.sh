#!/usr/bin/env bash
# Makes (once) a bare Debian 12 root that the portable tests install screen savers into, and prints its
# folder: make_root.sh [x11|mate].
#   x11   debootstrap's minbase, Xvfb, and what an X11 desktop has for every program without a toolkit:
#         glibc, the X11 client libraries and the xcb ones the GL driver brings, GL, fontconfig, FreeType,
#         a font. None of the xcb utility libraries, xkbcommon-x11 or libXss that the toolkit and SDL need,
#         no libcurl, and nothing of Qt, FFmpeg, SDL or FluidSynth.
#   mate  the same with MATE's screen saver (which brings GTK and libXss, still no Qt).
# The roots live outside the clone and are reused: minbase is made once ("base"), and a root is a copy of
# it with its packages, made again from the base whenever its package list changes (packages are never
# taken out of a root in place). A root without its stamp (an interrupted run) is made again.
# Exit 77: the mirror cannot be reached (the caller skips).
set -euo pipefail

variant=${1:-x11}
cache=${SKENVARA_PORTABLE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skenvara-portable}
x11_packages=(
  xvfb
  libx11-6 libx11-xcb1 libxext6 libxrender1 libxi6 libxfixes3 libxcursor1 libxrandr2 libxau6 libxdmcp6
  libsm6 libice6 libxkbcommon0
  libxcb1 libxcb-render0 libxcb-shm0 libxcb-xfixes0 libxcb-sync1 libxcb-randr0 libxcb-glx0 libxcb-dri3-0
  libgl1 libegl1 libopengl0 libglx-mesa0 libgl1-mesa-dri libgbm1 libdrm2
  libfontconfig1 libfreetype6 fonts-dejavu-core
)
case "$variant" in
  x11) packages=("${x11_packages[@]}") ;;
  # gsettings chooses the theme; dbus-daemon gives the screen saver its session bus.
  mate) packages=("${x11_packages[@]}" mate-screensaver libglib2.0-bin dbus-daemon) ;;
  *) echo "usage: make_root.sh [x11|mate]" >&2; exit 2 ;;
esac
root=$cache/$variant
stamp_text="bookworm minbase: ${packages[*]}"
ready() { [ -f "$root/.skenvara-stamp" ] && [ "$(cat "$root/.skenvara-stamp")" = "$stamp_text" ]; }
if ready; then
  echo "$root"
  exit 0
fi

sources=/etc/apt/sources.list.d/debian.sources
mirror=$(awk '/^URIs:/ {print $2; exit}' "$sources" 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}

# One maker at a time: two test runs on the same machine share the roots.
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if ready; then
  echo "$root"
  exit 0
fi

log=$cache/$variant.log
: >"$log"
start=$(date +%s)
base=$cache/base
if [ ! -f "$base/.skenvara-base" ]; then
  rm -rf --one-file-system "$base.new"
  if ! debootstrap --variant=minbase bookworm "$base.new" "$mirror" >>"$log" 2>&1; then
    echo "make_root: debootstrap from $mirror failed (see $log)" >&2
    rm -rf --one-file-system "$base.new"
    exit 77
  fi
  cp "$sources" "$base.new/etc/apt/sources.list.d/" 2>/dev/null || true
  chroot "$base.new" useradd -m -u 4242 saveruser >>"$log" 2>&1
  touch "$base.new/.skenvara-base"
  rm -rf --one-file-system "$base"
  mv "$base.new" "$base"
fi
# A test may still have /proc mounted in the old root: never cross into it.
rm -rf --one-file-system "$root.new"
cp -a "$base" "$root.new"
if ! chroot "$root.new" sh -c "DEBIAN_FRONTEND=noninteractive apt-get update &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${packages[*]} &&
    apt-get clean" >>"$log" 2>&1; then
  echo "make_root: installing the packages into the $variant root failed (see $log)" >&2
  rm -rf --one-file-system "$root.new"
  exit 77
fi
echo "$stamp_text" >"$root.new/.skenvara-stamp"
# The old root is moved aside: a test may still use it (its /proc mounted), and then it stays until the
# next make.
if [ -d "$root" ]; then
  mv "$root" "$root.old.$$"
fi
mv "$root.new" "$root"
for old in "$root".old.*; do
  [ -d "$old" ] && { rm -rf --one-file-system "$old" 2>/dev/null || true; }
done
echo "make_root: made $root in $(($(date +%s) - start)) s" >&2
echo "$root"
