#!/usr/bin/env bash
# Installs every Debian package the build, the player and the tests need. Safe to run repeatedly.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache lld pkg-config python3
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-httpserver-dev qt6-websockets-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  qml6-module-qt5compat-graphicaleffects qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel
  qt6-webengine-dev qml6-module-qtwebengine xdg-utils
  qcoro-qt6-dev
  libmpv-dev libsodium-dev libssl-dev libcurl4-openssl-dev libnghttp2-dev nlohmann-json3-dev zlib1g-dev libdeflate-dev
  libqrcodegencpp-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev libzbar-dev libicu-dev libxcb1-dev
  qt6-translations-l10n libqt6svg6 qt6-image-formats-plugins
  xvfb xauth openbox xdotool ffmpeg fonts-inter fonts-noto-core fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
