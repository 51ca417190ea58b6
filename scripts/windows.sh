#!/usr/bin/env bash
# Cross-builds firedemo for 64-bit Windows with Debian's mingw-w64 into
# build-windows/: the libraries it needs from Debian's own source packages
# (the versions the Linux build uses, built once and kept in
# build-windows/deps), then firedemo.exe and firedemo-capture.exe, a zip
# and an installer.
#   bash scripts/windows.sh            everything
#   bash scripts/windows.sh capture    libpng, giflib and firedemo-capture.exe only
# JOBS=N builds with N jobs at once (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-windows"
deps="$out/deps"
prefix="$deps/prefix"
jobs="${JOBS:-$(nproc)}"
host=x86_64-w64-mingw32
what="${1:-all}"
case "$what" in
  all | capture) ;;
  *)
    echo "windows.sh: '$what' is neither 'all' nor 'capture'" >&2
    exit 2
    ;;
esac

# Debian's cross compilers (the posix threads variant, for std::thread), its
# zlib for Windows, what unpacks and builds a source package, NSIS, zip, and
# Wine for the programs the build runs.
bash "$root/scripts/apt-install.sh" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  mingw-w64-tools libz-mingw-w64-dev dpkg-dev cmake make pkg-config autoconf automake libtool nsis zip wine wine64
export CC=$host-gcc-posix CXX=$host-g++-posix

# Debian's source packages through an apt of its own (scripts/apt-source.sh).
# shellcheck source-path=SCRIPTDIR source=apt-source.sh
source "$root/scripts/apt-source.sh"
apt_source_setup "$deps/apt"

# A CMake toolchain for the cross compilers, for the libraries and firedemo.
mkdir -p "$out" "$prefix"
toolchain="$out/toolchain.cmake"
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $CC)
set(CMAKE_CXX_COMPILER $CXX)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" PKG_CONFIG_SYSROOT_DIR=""

# Builds library NAME (a function build_NAME) once per version: the stamp
# in the prefix says which version is there.
build_library() {
  local name="$1" dev="$2" source="$3" version src
  version=$(apt_source_version "$source" "$(dpkg-query -W -f='${source:Version}' "$dev")")
  if [ -f "$prefix/.built-$source-$version" ]; then return; fi
  src="$deps/src/$source-$version"
  if [ ! -f "$src/.unpacked" ]; then
    apt_source_unpack "$source" "$version" "$src"
    touch "$src/.unpacked"
  fi
  echo "windows.sh: building $source $version for Windows" >&2
  rm -f "$prefix"/.built-"$source"-*
  "build_$name" "$src" >"$deps/$source.log" 2>&1 || {
    echo "windows.sh: building $source failed; the last lines of $deps/$source.log:" >&2
    tail -n 30 "$deps/$source.log" >&2
    exit 1
  }
  touch "$prefix/.built-$source-$version"
}

build_png() {
  cd "$1"
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
    CPPFLAGS="-I/usr/$host/include" LDFLAGS="-L/usr/$host/lib"
  make -j"$jobs" libpng16.la
  make install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS install-pkgconfigDATA \
    install-header-links install-library-links install-libpng-pc
}

# giflib has a Makefile for Unix only; its library is seven C files.
build_gif() {
  cd "$1"
  local files="dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c"
  rm -rf win && mkdir win
  for f in $files; do $CC -O2 -Wall -c "$f" -o "win/${f%.c}.o"; done
  $host-ar rcs win/libgif.a win/*.o
  mkdir -p "$prefix/lib" "$prefix/include"
  cp win/libgif.a "$prefix/lib/"
  cp gif_lib.h "$prefix/include/"
}

build_sdl2() {
  rm -rf "$1/win" && mkdir "$1/win"
  cmake -S "$1" -B "$1/win" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  cmake --build "$1/win" -j"$jobs"
  cmake --install "$1/win"
}

build_library png libpng-dev libpng1.6
build_library gif libgif-dev giflib
if [ "$what" = all ]; then
  build_library sdl2 libsdl2-dev libsdl2
fi

# The Windows programs the build itself runs (the data generator, the icon)
# run under Wine, in a Wine prefix of the build's own.
wine_run="$out/wine-run"
cat >"$wine_run" <<EOF2
#!/bin/sh
# Runs a Windows program under Wine in build-windows' own prefix.
export WINEPREFIX="$out/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "\$@"
EOF2
chmod +x "$wine_run"
echo "set(CMAKE_CROSSCOMPILING_EMULATOR $wine_run)" >>"$toolchain"

window=ON
[ "$what" = capture ] && window=OFF
cmake -S "$root" -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DFIREDEMO_WINDOW=$window -DFIREDEMO_CONVERT=OFF -DFIREDEMO_TESTS=OFF -DFIREDEMO_BENCH=OFF >/dev/null
if [ "$what" = capture ]; then
  cmake --build "$out/build" -j"$jobs" --target firedemo-capture firedemo-data
  exit 0
fi
cmake --build "$out/build" -j"$jobs"

# The zip: a folder that runs where it is unpacked. The installer: the same
# files with Start menu entry, uninstaller and .fdr files opening in replay.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build/CMakeCache.txt")
name="firedemo-$version-windows-x64"
rm -rf "$out/stage" "$out/$name.zip"
cmake --install "$out/build" --prefix "$out/stage/$name" >/dev/null
(cd "$out/stage" && zip -qr9 "$out/$name.zip" "$name")
(cd "$out/stage/$name" && for f in *; do printf 'Delete "$INSTDIR\\%s"\n' "$f"; done) >"$out/stage/files.nsh"
makensis -V2 -DSTAGE="$out/stage/$name" -DICON="$out/build/icon/firedemo.ico" -DFILELIST="$out/stage/files.nsh" \
  -DOUTFILE="$out/$name-setup.exe" "$out/build/installer.nsi" >"$out/installer.log" || {
  echo "windows.sh: makensis failed; $out/installer.log ends:" >&2
  tail -n 20 "$out/installer.log" >&2
  exit 1
}
echo "windows.sh: $out/$name.zip and $out/$name-setup.exe"
