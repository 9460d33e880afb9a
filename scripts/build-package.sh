#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package build-deb/quillmar_<version>_amd64.deb and checks it with lintian.
# The package has its own build folder, configured for the /usr prefix that Debian uses
# (the zsh completion goes where Debian's zsh looks) and built with Debian's flags.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev file lintian
if [ ! -f build-deb/build.ninja ]; then
    # Debian's hardening flags (stack protector, fortified functions, read-only relocations,
    # immediate binding), as dpkg-buildflags gives them to every Debian package.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DQUILLMAR_BUILD_TESTS=OFF
fi
cmake --build build-deb -j "$(nproc)"
rm -f build-deb/quillmar_*.deb
(cd build-deb && cpack -G DEB)
lintian --fail-on error build-deb/quillmar_*.deb
ls build-deb/quillmar_*.deb
