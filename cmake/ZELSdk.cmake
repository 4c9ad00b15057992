# The SDK: the shared libraries, their headers (installed by each library's
# CMakeLists.txt), the CMake package ZEL and the pkg-config files. The
# libraries go with the runtime (the default component); what only a
# developer needs goes in the "dev" component.
include(CMakePackageConfigHelpers)

get_property(zel_shared GLOBAL PROPERTY ZEL_SHARED_LIBRARIES)
if(NOT zel_shared)
  return()
endif()

set(ZEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZEL)
install(TARGETS ${zel_shared} EXPORT ZELTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT dev)
install(EXPORT ZELTargets NAMESPACE ZEL:: DESTINATION ${ZEL_CMAKE_DIR} COMPONENT dev)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/sdk/ZELConfig.cmake.in
  ${PROJECT_BINARY_DIR}/sdk/ZELConfig.cmake INSTALL_DESTINATION ${ZEL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/sdk/ZELConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/sdk/ZELConfig.cmake ${PROJECT_BINARY_DIR}/sdk/ZELConfigVersion.cmake
  DESTINATION ${ZEL_CMAKE_DIR} COMPONENT dev)

# pkg-config files name the install prefix, which cmake --install --prefix
# may change after configuration: they are written at install time.
foreach(pc zelcore zeltoolkit tessa)
  install(CODE "
    set(CMAKE_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_LIBDIR}\")
      set(ZEL_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    else()
      set(ZEL_PC_LIBDIR \"\\\${prefix}/${CMAKE_INSTALL_LIBDIR}\")
    endif()
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_INCLUDEDIR}\")
      set(ZEL_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    else()
      set(ZEL_PC_INCLUDEDIR \"\\\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\")
    endif()
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/sdk/${pc}.pc.in\"
      \"${PROJECT_BINARY_DIR}/sdk/install/${pc}.pc\" @ONLY)
    file(INSTALL \"${PROJECT_BINARY_DIR}/sdk/install/${pc}.pc\"
      DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
  " COMPONENT dev)
endforeach()
