# Cross-compiles for Windows with MinGW-w64 (POSIX thread model, so that
# std::thread and std::mutex work). VANTYX_WINDOWS_ARCH picks x86_64 or i686.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT DEFINED VANTYX_WINDOWS_ARCH)
    set(VANTYX_WINDOWS_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${VANTYX_WINDOWS_ARCH})
set(triple ${VANTYX_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot and from the dependencies
# scripts/build-windows cross-builds; programs of the build machine run as they are.
set(VANTYX_WINDOWS_DEPS "" CACHE PATH "Prefix of the cross-built dependencies")
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${VANTYX_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

