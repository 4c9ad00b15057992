# Run by `cmake --install`: writes the thumbnailer entry with the absolute
# path of the installed zel-thumbnailer and installs it. The prefix is the
# one of this install (`--prefix`), and file(INSTALL) adds DESTDIR, so that
# staged and direct installs both name where the program will live.
#
# Expects ZEL_ENTRY_SOURCE, ZEL_ENTRY_WORK, ZEL_BINDIR and ZEL_DATADIR.

foreach(dir ZEL_BINDIR ZEL_DATADIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(ZEL_THUMBNAILER_PATH "${ZEL_BINDIR}/zel-thumbnailer")

# An Exec argument with blanks is quoted. A path with a character that
# would need escaping there (quotes, backslash, dollar, backtick, percent)
# is refused rather than written wrongly.
if(ZEL_THUMBNAILER_PATH MATCHES "[\"`$\\\\%\n]")
  message(FATAL_ERROR "zel.thumbnailer: cannot name '${ZEL_THUMBNAILER_PATH}' in a desktop entry")
endif()
set(ZEL_THUMBNAILER_EXEC "${ZEL_THUMBNAILER_PATH}")
if(ZEL_THUMBNAILER_PATH MATCHES "[^A-Za-z0-9_./+,:=@-]")
  set(ZEL_THUMBNAILER_EXEC "\"${ZEL_THUMBNAILER_PATH}\"")
endif()

configure_file("${ZEL_ENTRY_SOURCE}" "${ZEL_ENTRY_WORK}/zel.thumbnailer" @ONLY)
file(INSTALL DESTINATION "${ZEL_DATADIR}/thumbnailers" TYPE FILE FILES "${ZEL_ENTRY_WORK}/zel.thumbnailer")
