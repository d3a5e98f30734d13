# make uninstall: removes every file the last `make install` wrote, as
# CMake listed them (without DESTDIR, which is given again), then the
# documentation directories it made when they are left empty.
#   cmake -DMANIFEST=build/release/installed-files.txt [-DDESTDIR=dir] -P cmake/Uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} not found: nothing was installed from this build tree")
endif()
file(STRINGS "${MANIFEST}" installed)
set(dirs)
foreach(listed IN LISTS installed)
  set(file "${DESTDIR}${listed}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  if(dir MATCHES "/doc/brevlin(/examples)?$")
    list(APPEND dirs "${dir}")
  endif()
endforeach()
# The deepest first: examples/ before doc/brevlin/.
list(REMOVE_DUPLICATES dirs)
list(SORT dirs ORDER DESCENDING)
foreach(dir IN LISTS dirs)
  file(GLOB left "${dir}/*")
  if(IS_DIRECTORY "${dir}" AND NOT left)
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
