# SPDX-License-Identifier: GPL-3.0-or-later
# Gives a Windows program the project's icon and a version resource; does nothing elsewhere.
function(quenvale_windows_resource target description)
    if(NOT WIN32)
        return()
    endif()
    set(QUENVALE_RC_ICON ${PROJECT_SOURCE_DIR}/resources/icon.ico)
    set(QUENVALE_RC_PROGRAM ${target})
    set(QUENVALE_RC_DESCRIPTION ${description})
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
