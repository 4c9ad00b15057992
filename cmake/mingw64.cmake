# Cross-builds for 64-bit Windows with Debian's mingw-w64 toolchain (the
# posix thread model, which std::thread needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEL_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZEL_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZEL_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Libraries come from our dependency prefix first, then the toolchain's
# sysroot; programs of the build machine from the build machine.
if(NOT ZEL_WINDOWS_DEPS AND DEFINED ENV{ZEL_WINDOWS_DEPS})
  set(ZEL_WINDOWS_DEPS $ENV{ZEL_WINDOWS_DEPS})
endif()
set(ZEL_WINDOWS_DEPS "${ZEL_WINDOWS_DEPS}" CACHE PATH "Prefix of the static Windows dependencies")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEL_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH ${ZEL_WINDOWS_DEPS} /usr/${ZEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static zlib: FindZLIB would otherwise take libz.dll.a, and the
# module would need zlib1.dll beside it.
set(ZLIB_USE_STATIC_LIBS ON)

# The C run time's thread-safe POSIX time functions (localtime_r) and
# the constants of <math.h> (M_PI), which strict C++ hides. Our libraries
# are linked statically into each module, with no import or export marks.
set(CMAKE_C_FLAGS_INIT "-D_POSIX_THREAD_SAFE_FUNCTIONS=200112L -D_USE_MATH_DEFINES -DZEL_STATIC_LIBRARIES")
set(CMAKE_CXX_FLAGS_INIT "-D_POSIX_THREAD_SAFE_FUNCTIONS=200112L -D_USE_MATH_DEFINES -DZEL_STATIC_LIBRARIES")
