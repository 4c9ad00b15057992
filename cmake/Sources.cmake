# Collects the C++ sources below a directory. Libraries are one target per
# subsystem; new files join by being placed in the right directory.
function(zel_glob_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
