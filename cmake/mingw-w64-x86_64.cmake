# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles for 64-bit Windows on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix). The posix flavour of
# the compiler is the one whose standard library has std::thread. Libraries are looked up only below the
# compiler's own folder and the folders added to CMAKE_FIND_ROOT_PATH, never among the host's; programs (Qt's
# code generators among them, found through QT_HOST_PATH) are the host's. scripts/windows.sh passes its cache's
# folders.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(QUENVALE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENVALE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENVALE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENVALE_MINGW_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QUENVALE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config too reads only the .pc files below those folders; set here, it holds again when the build
# configures itself anew. CMake's test compilations read this file without the project's folders, and would
# overwrite the setting for the whole run.
get_property(QUENVALE_IN_TRY_COMPILE GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT QUENVALE_IN_TRY_COMPILE)
    list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
    set(QUENVALE_PKG_CONFIG_LIBDIR)
    foreach(root IN LISTS CMAKE_FIND_ROOT_PATH)
        list(APPEND QUENVALE_PKG_CONFIG_LIBDIR ${root}/lib/pkgconfig ${root}/share/pkgconfig)
    endforeach()
    list(JOIN QUENVALE_PKG_CONFIG_LIBDIR : QUENVALE_PKG_CONFIG_LIBDIR)
    set(ENV{PKG_CONFIG_LIBDIR} ${QUENVALE_PKG_CONFIG_LIBDIR})
endif()
