// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Byte counts as 64-bit values from the start, so that sizes multiplied from them are
// computed wide and cannot overflow int on the way.
inline constexpr qint64 kKibibyte = 1024;
inline constexpr qint64 kMebibyte = 1024 * kKibibyte;
