# The component as the Windows file manager loads it: ZELShellExtension.dll,
# a COM server exporting its four entry points by name (the .def file),
# linked static so that it needs only the system's DLLs, with its project
# name, the registrar's data and type library as resources.
set(ZEL_WIDL ${ZEL_MINGW_TRIPLET}-widl CACHE STRING "The IDL compiler")
set(ZEL_WINE_IDL_DIR /usr/include/wine/wine/windows CACHE PATH "OLE IDL files (libwine-dev)")
set(ZEL_STDOLE_DIR /usr/lib/x86_64-linux-gnu/wine/x86_64-windows CACHE PATH "Folder of stdole2.tlb (wine64)")
set(module_dir ${CMAKE_CURRENT_SOURCE_DIR}/module)
set(generated ${CMAKE_CURRENT_BINARY_DIR}/module)

add_custom_command(
  OUTPUT ${generated}/ZELShellExtension.tlb
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
  COMMAND ${ZEL_WIDL} -t -o ${generated}/ZELShellExtension.tlb -I${ZEL_WINE_IDL_DIR} -L${ZEL_STDOLE_DIR}
    ${module_dir}/ZELShellExtension.idl
  DEPENDS ${module_dir}/ZELShellExtension.idl
  COMMENT "Compiling the type library")
# The resource compiler finds the type library and the registrar's data
# beside the .rc.
add_custom_command(
  OUTPUT ${generated}/ZELShellExtension.rc ${generated}/registration.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${module_dir}/ZELShellExtension.rc ${module_dir}/registration.txt ${generated}/
  DEPENDS ${module_dir}/ZELShellExtension.rc ${module_dir}/registration.txt ${generated}/ZELShellExtension.tlb)

add_library(ZELShellExtension SHARED ${MODULE_SOURCES} ${generated}/ZELShellExtension.rc
  ${module_dir}/ZELShellExtension.def)
set_target_properties(ZELShellExtension PROPERTIES PREFIX "" OUTPUT_NAME ZELShellExtension)
target_link_libraries(ZELShellExtension PRIVATE ZELShellCore)
target_link_options(ZELShellExtension PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp
  $<$<CONFIG:Release>:-s>)
add_dependencies(ZELShellExtension zel_resources)
zel_target_warnings(ZELShellExtension)
install(TARGETS ZELShellExtension RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The worker program beside the DLL that reads packages from outside in a
# process of its own.
add_executable(ZELThumbnailWorker ${CMAKE_CURRENT_SOURCE_DIR}/worker/main_win32.cpp)
target_link_libraries(ZELThumbnailWorker PRIVATE ZELShellCore)
target_link_options(ZELThumbnailWorker PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp
  $<$<CONFIG:Release>:-s>)
zel_target_warnings(ZELThumbnailWorker)
add_dependencies(ZELShellExtension ZELThumbnailWorker)
install(TARGETS ZELThumbnailWorker RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
