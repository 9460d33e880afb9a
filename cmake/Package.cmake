# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build folder configured with
# CMAKE_INSTALL_PREFIX=/usr (scripts/build-package.sh does both).
# Libraries are found by dpkg-shlibdeps; what the app loads at run time without linking
# (QML modules, Qt plugins, a CJK font) is listed by hand.
set(CPACK_PACKAGE_NAME "quillmar")
set(CPACK_PACKAGE_VENDOR "The Quillmar developers")
set(CPACK_PACKAGE_CONTACT "The Quillmar developers <developers@quillmar.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stamp a text over photos so that they cannot be reused")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "quillmar")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLMAR_WEBSITE_ROOT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml, \
qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qt6-qpa-plugins, \
qt6-image-formats-plugins, libqt6svg6, fonts-wqy-microhei | fonts-noto-cjk")
# Qt's own buttons and dialogs in Italian and Chinese; native windows on Wayland (XWayland
# serves without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
# CPack puts the summary first and indents these lines; an empty line separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillmar protects photos of identity documents and other pictures that have
to be handed over: it stamps a short text over every photo as rows of
repeated copies along the photo's diagonal, previews the results and saves
them as PNG files. Everything happens on the computer; nothing is uploaded.

The package holds the desktop app, quillmar, and the same engine on the
command line, quillmar-stamp.")

include(CPack)
