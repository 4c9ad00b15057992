# Each library of ours is compiled once, as position-independent objects
# with hidden visibility, and linked twice from them: NAME, a static
# archive that the tools, the module and the tests link (no loader work at
# start-up), and NAME_shared, the versioned shared library of the SDK
# (lib<OUTPUT_NAME>.so.MAJOR.MINOR.PATCH, SONAME lib<OUTPUT_NAME>.so.MAJOR),
# known to users as ZEL::<EXPORT_NAME>. Only what the library's export
# macro marks is visible outside the shared library.
#
#   zel_add_library(NAME OUTPUT_NAME name EXPORT_NAME Name
#                   BUILDING_DEFINE NAME_BUILDING SOURCES ...)
#   zel_library_link(NAME PUBLIC ... PRIVATE ...)
#   zel_library_include(NAME PUBLIC dir... [PRIVATE dir...])
option(ZEL_BUILD_SHARED_SDK "Build the shared libraries of the SDK" ON)
if(ZEL_BUILD_FUZZERS)
  set(ZEL_BUILD_SHARED_SDK OFF)
endif()
# The Windows build ships the component DLL alone, linked statically.
if(WIN32)
  set(ZEL_BUILD_SHARED_SDK OFF)
endif()

function(zel_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_NAME;EXPORT_NAME;BUILDING_DEFINE" "SOURCES")
  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  set_target_properties(${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${name}_objects PRIVATE ${ARG_BUILDING_DEFINE})
  zel_target_warnings(${name}_objects)
  add_library(${name} STATIC $<TARGET_OBJECTS:${name}_objects>)
  if(ZEL_BUILD_SHARED_SDK)
    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${name}_objects>)
    set_target_properties(${name}_shared PROPERTIES
      OUTPUT_NAME ${ARG_OUTPUT_NAME} EXPORT_NAME ${ARG_EXPORT_NAME}
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    # Every symbol a library needs is found at link time, not by its users.
    target_link_options(${name}_shared PRIVATE -Wl,--no-undefined)
    add_library(ZEL::${ARG_EXPORT_NAME} ALIAS ${name}_shared)
    set_property(GLOBAL APPEND PROPERTY ZEL_SHARED_LIBRARIES ${name}_shared)
  endif()
endfunction()

# Our libraries among the PUBLIC ones are linked in their shared form by
# the shared library; the platform layer is linked into each shared
# library privately, as its static archive.
function(zel_library_link name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "PUBLIC;PRIVATE")
  target_link_libraries(${name}_objects PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(TARGET ${name}_shared)
    set(shared_public)
    set(shared_private ${ARG_PRIVATE})
    foreach(dep ${ARG_PUBLIC})
      if(dep STREQUAL "ZELPlatform")
        list(APPEND shared_private ${dep})
      elseif(TARGET ${dep}_shared)
        list(APPEND shared_public ${dep}_shared)
      else()
        list(APPEND shared_public ${dep})
      endif()
    endforeach()
    target_link_libraries(${name}_shared PUBLIC ${shared_public} PRIVATE ${shared_private})
  endif()
endfunction()

# PUBLIC folders are where the library's users include its headers from;
# the installed library answers its installed include/ instead.
function(zel_library_include name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "PUBLIC;PRIVATE")
  foreach(target ${name}_objects ${name})
    target_include_directories(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  endforeach()
  if(TARGET ${name}_shared)
    foreach(dir ${ARG_PUBLIC})
      target_include_directories(${name}_shared PUBLIC $<BUILD_INTERFACE:${dir}>)
    endforeach()
    target_include_directories(${name}_shared INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  endif()
endfunction()

# Installs headers under include/ by their path below BASE, the folder the
# sources include them from: zel_install_headers(BASE dir FILES a.h sub/b.h).
function(zel_install_headers)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "BASE" "FILES")
  foreach(header ${ARG_FILES})
    get_filename_component(sub ${header} DIRECTORY)
    install(FILES ${ARG_BASE}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${sub} COMPONENT dev)
    set_property(GLOBAL APPEND PROPERTY ZEL_PUBLIC_HEADERS ${header})
  endforeach()
endfunction()
