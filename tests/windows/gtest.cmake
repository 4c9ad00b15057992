# The Windows build's GoogleTest: built from Debian's sources, and run
# under Wine in a prefix of the build folder.
set(ZEL_GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZEL_GTEST_SOURCES} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gmock gtest_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

set(ZEL_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
  env ZEL_WINE_PREFIX=${ZEL_WINE_PREFIX} ${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh)
# Test programs are linked static so that they need no DLL of the
# toolchain beside them.
set(ZEL_WINDOWS_STATIC_LINK -static -static-libgcc -static-libstdc++)
set(ZEL_WINDOWS_TEST_COMPAT -include ${CMAKE_CURRENT_LIST_DIR}/posix_compat.h)
include(${CMAKE_CURRENT_LIST_DIR}/excluded.cmake)

# Marks the tests of ZEL_WINDOWS_DISABLED_TESTS disabled once ctest has
# discovered them (this file runs after the discovery scripts).
set(disable_script ${PROJECT_BINARY_DIR}/windows_disabled_tests.cmake)
set(text "")
foreach(test ${ZEL_WINDOWS_DISABLED_TESTS})
  string(APPEND text "set_tests_properties(\"${test}\" PROPERTIES DISABLED TRUE)\n")
endforeach()
file(WRITE ${disable_script} "${text}")

# A worker program whose answers the contained run's tests choose.
add_executable(zel_worker_double ${CMAKE_CURRENT_LIST_DIR}/worker_double.cpp)
target_link_libraries(zel_worker_double PRIVATE ZELPlatform)
target_link_options(zel_worker_double PRIVATE ${ZEL_WINDOWS_STATIC_LINK})
