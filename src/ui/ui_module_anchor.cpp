// SPDX-License-Identifier: MIT
// The QML module needs at least one C++ source of its own to build its backing library.
