// SPDX-License-Identifier: MIT
// Alone in its file so that a test can link the phone family's answer in its place.
#include "base/constants/platform_family.h"

PlatformOs buildOs()
{
#if defined(QUILLMAR_PHONE_FAMILY) || defined(Q_OS_ANDROID) || defined(__ANDROID__)
    return PlatformOs::Android;
#elif defined(__APPLE__) && defined(__IPHONE_OS_VERSION_MIN_REQUIRED)
    return PlatformOs::IOS;
#elif defined(__APPLE__)
    return PlatformOs::MacOS;
#elif defined(_WIN32)
    return PlatformOs::Windows;
#else
    return PlatformOs::Linux;
#endif
}
