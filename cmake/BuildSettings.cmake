# SPDX-License-Identifier: MIT
# Build-time settings: crash-report endpoint key, source revision, web site root.
# They come from CMake cache variables; a `.env` file at the project root (KEY=value
# lines) fills in any that were not given on the command line. The values end up in a
# generated header and nowhere else: the build never prints them.

set(_quillmar_env_file "${PROJECT_SOURCE_DIR}/.env")
set(_quillmar_env_SENTRY_DSN "")
set(_quillmar_env_GIT_COMMIT_SHA "")
set(_quillmar_env_WEBSITE_ROOT "https://quillmar.app/")
if(EXISTS "${_quillmar_env_file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_quillmar_env_file}")
    file(STRINGS "${_quillmar_env_file}" _quillmar_env_lines)
    foreach(_line IN LISTS _quillmar_env_lines)
        if(_line MATCHES "^[ \t]*(SENTRY_DSN|GIT_COMMIT_SHA|WEBSITE_ROOT)[ \t]*=[ \t]*(.*)$")
            string(STRIP "${CMAKE_MATCH_2}" _value)
            string(REGEX REPLACE "^\"(.*)\"$" "\\1" _value "${_value}")
            set(_quillmar_env_${CMAKE_MATCH_1} "${_value}")
        endif()
    endforeach()
endif()

set(QUILLMAR_SENTRY_DSN "${_quillmar_env_SENTRY_DSN}" CACHE STRING "Crash-report endpoint key (blank: crash reporting off)")
set(QUILLMAR_GIT_COMMIT_SHA "${_quillmar_env_GIT_COMMIT_SHA}" CACHE STRING "Source revision shown under the version")
set(QUILLMAR_WEBSITE_ROOT "${_quillmar_env_WEBSITE_ROOT}" CACHE STRING "Product web site root, ends with /")
set(QUILLMAR_FLAVOR "free" CACHE STRING "Flavour of the `quillmar` app target: free or pro")
set_property(CACHE QUILLMAR_FLAVOR PROPERTY STRINGS free pro)
# "phone" builds a desktop binary that behaves as the phone family everywhere (app bar,
# defaults, consent and permission dialogs, album saving), to try the phone screens.
set(QUILLMAR_PLATFORM_FAMILY "desktop" CACHE STRING "Platform family the app behaves as: desktop or phone")
set_property(CACHE QUILLMAR_PLATFORM_FAMILY PROPERTY STRINGS desktop phone)
if(NOT QUILLMAR_PLATFORM_FAMILY MATCHES "^(desktop|phone)$")
    message(FATAL_ERROR "QUILLMAR_PLATFORM_FAMILY must be desktop or phone, not \"${QUILLMAR_PLATFORM_FAMILY}\"")
endif()

configure_file("${CMAKE_CURRENT_LIST_DIR}/quillmar_build_settings.h.in"
               "${PROJECT_BINARY_DIR}/generated/base/constants/quillmar_build_settings.h" @ONLY)
