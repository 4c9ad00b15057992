# The Windows form of the resource libraries: resource-only DLLs beside the
# component, made from the same sources as the text files. No code runs in
# them (no C run time, no entry point); they are loaded as data.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZEL_RC_TOOL ${PROJECT_SOURCE_DIR}/tools/windows/resource_rc.py)

function(zel_resource_dll name kind source)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}/${name}.rc)
  add_custom_command(
    OUTPUT ${rc}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}
    COMMAND Python3::Interpreter ${ZEL_RC_TOOL} ${kind} ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${rc}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${ZEL_RC_TOOL}
    COMMENT "Writing the resource script of ${name}.dll")
  add_library(${name} SHARED ${rc})
  set_target_properties(${name} PROPERTIES PREFIX "" LINKER_LANGUAGE C)
  target_link_options(${name} PRIVATE -nostdlib -Wl,-e,0 -Wl,--no-insert-timestamp)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

zel_resource_dll(ZELShellExtensionRes shell ZELShellExtensionRes.txt)
zel_resource_dll(TessaFormatsRes codecs TessaFormatsRes.txt)
add_dependencies(zel_resources ZELShellExtensionRes TessaFormatsRes)
