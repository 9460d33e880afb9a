# SPDX-License-Identifier: MIT
# Choices that only make the build quicker; what is built stays the same.

# Rebuilds after a branch switch cost little when ccache is there, and so do the tests in a
# second checkout (a batch's generated source names its checkout's folder, a test's does not).
# The UI tests' precompiled header is cached too once ccache may trust it: its macros are
# the tests' own flags, which ccache hashes, and no source of ours uses __TIME__ or __DATE__.
find_program(QUILLMAR_CCACHE ccache)
if(QUILLMAR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${QUILLMAR_CCACHE}")
endif()

# lld links the test programs, each of which pulls in the app's static libraries with their
# debug information, about three times faster than GNU ld. Package builds turn it off and
# keep their toolchain's linker.
option(QUILLMAR_FAST_LINKER "Link with lld when it is installed" ON)
if(QUILLMAR_FAST_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" QUILLMAR_HAVE_LLD)
    if(QUILLMAR_HAVE_LLD)
        add_link_options("-fuse-ld=lld")
    endif()
endif()

# Each library's sources compiled a batch at a time (src/CMakeLists.txt), so that the Qt
# headers they share are read once per batch, not once per file: under half the processor
# time of separate files. The lint preset turns it off: clang-tidy reads each source on its own.
option(QUILLMAR_UNITY_BUILD "Compile the libraries' sources in batches" ON)
