# Sourced by the scripts: installs the Debian packages the build and the tests need,
# once, and only those that are missing; builds a tree; and tells the time packages record.
# Debian 12 ("bookworm") and 13 ("trixie") are served; the names that differ between
# them are chosen by the release this machine runs.
PRYN_DEBIAN_RELEASE=$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")
PRYN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libgl1-mesa-dri libfontconfig-dev
  libgtest-dev libgmock-dev
  xvfb xauth libx11-dev libxtst-dev xdotool x11-utils
  fonts-nanum
  weston qt6-wayland
  sway grim libwayland-dev xwayland x11-xserver-utils
  kwin-wayland plasma-wayland-protocols dbus
  # GNOME Shell headless for the end-to-end tests (tests/support/host/GnomeShell.cpp),
  # driven with gdbus.
  gnome-shell libglib2.0-bin
  wayland-protocols libegl-dev qt6-base-private-dev
  clang-format clang-tidy
  librsvg2-bin
  # The screen reader's view of the program (tests/app/ScreenReaderTest.py): the
  # accessibility bus, its Python client, and a window manager for the X server.
  at-spi2-core python3-pyatspi openbox
  # Every build compiles through ccache (cmake/PrynCompilerCache.cmake); python3 runs
  # scripts/clang-tidy-cached.
  ccache python3
)
# The fuzzing build: clang with libFuzzer and the sanitizer run-times, and llvm-symbolizer
# for readable reports (tests/fuzz).
# Its version is the release's own: 16 on Debian 12, 19 on Debian 13 (and later).
if [ "$PRYN_DEBIAN_RELEASE" = 12 ]; then PRYN_LLVM_VERSION=16; else PRYN_LLVM_VERSION=19; fi
PRYN_FUZZ_PACKAGES=(clang-$PRYN_LLVM_VERSION libclang-rt-$PRYN_LLVM_VERSION-dev llvm-$PRYN_LLVM_VERSION)
# The Windows build: the mingw-w64 cross-compilers, Wine to run its tests and draw its
# picture, and lavapipe, the Vulkan device Wine's Direct3D draws with here.
PRYN_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 mesa-vulkan-drivers libgtest-dev)
# The packages: dpkg-shlibdeps and makensis make them (with the Windows build's), and
# their tests read them back with the rest.
PRYN_DEB_PACKAGING_PACKAGES=(dpkg-dev file)
PRYN_PACKAGING_PACKAGES=("${PRYN_DEB_PACKAGING_PACKAGES[@]}" nsis)
PRYN_PACKAGE_TEST_PACKAGES=(lintian appstream desktop-file-utils unzip binutils icoutils)
# The Debian 13 lane (scripts/test-trixie): its system made with debootstrap, entered
# in a mount namespace of its own (unshare, from util-linux, which every Debian has).
PRYN_TRIXIE_PACKAGES=(debootstrap debian-archive-keyring)

# Installs the packages named, or PRYN_PACKAGES when none are named.
pryn_install_missing() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PRYN_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Other installs may hold the package lock for a while: wait for it.
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds one build tree: pryn_build DIR [cmake options...]
pryn_build() {
  local dir=$1
  shift
  cmake -S "$PRYN_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

# Exports SOURCE_DATE_EPOCH, the time every package records: as set, else the last
# commit's, else (outside a git checkout) the day of the top release.
pryn_source_date_epoch() {
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$PRYN_ROOT" log -1 --format=%ct 2>/dev/null ||
      date -u -d "$(sed -n 's/^[0-9.]* \([0-9-]*\)$/\1/p' "$PRYN_ROOT/packaging/releases.txt" | head -n 1)" +%s)
  fi
  export SOURCE_DATE_EPOCH
}

# Runs a command with DISPLAY set to a private X server of WIDTHxHEIGHT, which ends with
# it: pryn_with_xvfb WIDTHxHEIGHT COMMAND [ARGS...]. The server picks a free display
# itself (-displayfd), so runs and tests that start servers side by side never race
# for one.
pryn_with_xvfb() {
  local size=$1
  shift
  local fifo pid display
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/pryn-xvfb.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" 2>/dev/null &
  pid=$!
  read -r display <"$fifo" || true
  rm -f "$fifo"
  [ -n "$display" ] || { echo "Xvfb did not start" >&2; return 1; }
  local status=0
  DISPLAY=":$display" "$@" || status=$?
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return "$status"
}
