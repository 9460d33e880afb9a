#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that building, running and testing Quillmar need.
# Idempotent: packages already present are skipped, and apt-get is not touched at all
# when nothing is missing.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build pkg-config ccache lld
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-qpa-plugins qt6-image-formats-plugins libqt6svg6 libgl-dev
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-templates qml6-module-qtquick-window
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick-shapes qml6-module-qttest
    libdeflate-dev libisal-dev zlib1g-dev libheif-dev libjpeg-dev
    # One PDF of a set: libqpdf builds the document around the JPEGs we encode; its qpdf
    # tool and poppler's pdfinfo and pdftoppm check and render it in the tests.
    libqpdf-dev qpdf poppler-utils
    # Chinese watermarks and labels need a CJK-capable font; titles need one with a bold face.
    fonts-wqy-microhei fonts-dejavu-core fonts-noto-cjk
    # Tests: PNG validation, a real X server for window tests, its input and screen read back.
    pngcheck xvfb xauth xdotool x11-apps
    # Saving onto FUSE folders (phones, network shares) is tested through a bindfs mount
    # and a FAT image mounted with fusefat (no hard links, no rename without replacing).
    bindfs fuse3 fusefat dosfstools
    # Desktop integration: icons drawn and man pages written at build time; the installed
    # tree checked by the tests; Qt's own texts in Italian and Chinese.
    librsvg2-bin help2man desktop-file-utils appstream man-db bash-completion zsh fish
    qt6-translations-l10n
    # The screen-reader test: a session bus, the accessibility bus and its Python client.
    dbus-x11 at-spi2-core python3-pyatspi
    # The one-window tests: private session buses; the install test reads the programs'
    # dynamic section.
    dbus-daemon dbus-bin binutils
    # Send without a desktop portal: the tests run the real xdg-email script with a fake mail
    # client, to see what reaches it.
    xdg-utils
    # Static checks: formatting, clang-tidy, and clang++ for the compilation database they read.
    clang clang-format clang-tidy
)
PACKAGES+=("$@")

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing missing packages: ${missing[*]}"
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
