# What of the library tests does not apply to the Windows build, each with
# its reason.

# Sources that cannot be built here (paths relative to tests/).
set(ZEL_WINDOWS_EXCLUDED_TESTS
  # Contained runs in a copy of the process, with signals: there is no fork
  # here; the Windows form of the contained run is tested in tests/windows.
  platform/contained_run_test.cpp
  # Process file-size limits (setrlimit, SIGXFSZ) do not exist here.
  tessa/codecs/bmp/write_failure_test.cpp
)

# Single tests that are shown by ctest as disabled, as "Suite.Name".
set(ZEL_WINDOWS_DISABLED_TESTS
)
