// SPDX-License-Identifier: MIT
// Compiled only so that the UI tests' shared precompiled header is made (tests/ui/CMakeLists.txt).
