// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstring>

// The system's own words for an errno value, in the environment's language: the reason a
// message or the log gives for a failed file or process operation.
inline QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
