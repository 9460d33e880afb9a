# SPDX-License-Identifier: MIT
# Install rules: the two programs into bin, everything else where desktops and Debian look
# for it (see data/CMakeLists.txt). Nothing installed refers
# back to the build tree: the QML module and the app's resources are compiled in.
include(GNUInstallDirs)

install(TARGETS quillmar quillmar-stamp RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

add_subdirectory(data)
