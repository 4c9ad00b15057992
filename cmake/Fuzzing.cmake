# The libFuzzer build: every target carries coverage instrumentation and the
# address and undefined-behaviour checks, so that the fuzzer steers by the
# libraries' branches and stops on the first fault in them. Only the fuzz
# executables link the fuzzer's driver (fuzz/CMakeLists.txt).
option(ZEL_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)
if(ZEL_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZEL_BUILD_FUZZERS needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
