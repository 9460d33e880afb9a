# SPDX-License-Identifier: MIT
# Qt 6.4's qmlcachegen writes the locals of compiled QML functions in a different order on
# every run, so two builds of the same source never gave the same program. Every call of it
# goes through cmake/qmlcachegen-sorted.sh instead, which puts them in one order.
if(NOT TARGET Qt6::qmlcachegen)
    return()
endif()
get_target_property(_qmlcachegen_configs Qt6::qmlcachegen IMPORTED_CONFIGURATIONS)
set(_qmlcachegen_real "")
foreach(_suffix IN ITEMS "" _NONE _RELEASE _RELWITHDEBINFO)
    get_target_property(_location Qt6::qmlcachegen IMPORTED_LOCATION${_suffix})
    if(_location AND NOT _qmlcachegen_real)
        set(_qmlcachegen_real "${_location}")
    endif()
endforeach()
if(NOT _qmlcachegen_real)
    message(WARNING "qmlcachegen not located: compiled QML will differ from build to build")
    return()
endif()

set(_wrapper "${PROJECT_BINARY_DIR}/qmlcachegen-sorted")
file(WRITE "${_wrapper}.in"
    "#!/bin/sh\nexec \"${PROJECT_SOURCE_DIR}/cmake/qmlcachegen-sorted.sh\" \"${_qmlcachegen_real}\" \"$@\"\n")
file(COPY_FILE "${_wrapper}.in" "${_wrapper}" ONLY_IF_DIFFERENT)
file(CHMOD "${_wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set_property(TARGET Qt6::qmlcachegen PROPERTY IMPORTED_LOCATION "${_wrapper}")
foreach(_config IN ITEMS NONE ${_qmlcachegen_configs})
    set_property(TARGET Qt6::qmlcachegen PROPERTY IMPORTED_LOCATION_${_config} "${_wrapper}")
endforeach()
