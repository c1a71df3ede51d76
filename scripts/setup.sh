#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test. Safe to run again.
set -euo pipefail
pkgs=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev libgl1-mesa-dev
  libpng-dev libjpeg-dev libtiff-dev zlib1g-dev libattr1-dev libhidapi-dev libespeak-ng-dev espeak-ng-data
  fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev poppler-utils
  xvfb xauth openbox libxcb1-dev locales qt6-translations-l10n
  clang clang-format libclang-rt-14-dev lld ccache
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  # Another install running at the same time holds the package lock: wait for it.
  lock=(-o DPkg::Lock::Timeout=600)
  $SUDO apt-get "${lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
# The preference tests write numbers under a German locale (points, never commas).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
