# How a module, a program and a module's test program are declared. Every file
# is listed by name, one per line: a listed file that is missing stops the
# configuration, and so does a *.cc or *.h in the directory that no target
# lists, so nothing is ever left out of a build silently.
#
# Each library gets its own include root in the build tree holding only its
# listed headers, under the module's name, so "stats/config_record.h" is
# spelled the same everywhere but is visible only to the library itself and to
# the targets that link it. A header of a module above is not on the include
# path at all, and including it fails to compile.

set(BREVLIN_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# The absolute paths of the files listed, after checking that each exists.
function(_brevlin_listed_files out)
  set(paths)
  foreach(file IN LISTS ARGN)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "${path} is listed in ${CMAKE_CURRENT_LIST_FILE} but does not exist: "
                          "restore it or take its line out of the list")
    endif()
    list(APPEND paths ${path})
  endforeach()
  # Remembered for the check, run when the directory has been read, that
  # every source of the directory belongs to some target.
  set_property(DIRECTORY APPEND PROPERTY BREVLIN_LISTED ${paths})
  get_property(checked DIRECTORY PROPERTY BREVLIN_CHECK_DEFERRED)
  if(NOT checked)
    set_property(DIRECTORY PROPERTY BREVLIN_CHECK_DEFERRED TRUE)
    cmake_language(DEFER CALL _brevlin_check_all_listed)
  endif()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

function(_brevlin_check_all_listed)
  file(GLOB present CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  get_property(listed DIRECTORY PROPERTY BREVLIN_LISTED)
  list(REMOVE_ITEM present ${listed})
  if(present)
    list(JOIN present "\n  " unlisted)
    message(FATAL_ERROR "not listed in ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt, so not built:\n"
                        "  ${unlisted}\nadd each to its target's list, or delete it")
  endif()
endfunction()

# brevlin_library(NAME [LINKS libs...] FILES files...): a module library from
# the listed *.cc and *.h of the calling directory. LINKS are the libraries it
# uses; they and their headers are passed on to whoever links NAME.
function(brevlin_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;FILES")
  _brevlin_listed_files(paths ${arg_FILES})
  get_filename_component(module ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${BREVLIN_INCLUDE_ROOTS}/${name})
  # Made afresh at each configuration, so a header taken out of the list is
  # no longer visible.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${module})
  set(sources)
  foreach(path IN LISTS paths)
    if(path MATCHES "\\.h$")
      get_filename_component(header ${path} NAME)
      file(CREATE_LINK ${path} ${root}/${module}/${header} SYMBOLIC)
    endif()
    list(APPEND sources ${path})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()

# brevlin_program(NAME LIB): the program from the directory's main.cc over
# its library.
function(brevlin_program name lib)
  _brevlin_listed_files(paths main.cc)
  add_executable(${name} ${paths})
  target_link_libraries(${name} PRIVATE ${lib})
endfunction()

# brevlin_module_test(NAME LIB [LINKS libs...] [PROGRAMS programs...] FILES
# files...): one GoogleTest program for a module from the listed files of the
# calling directory. The programs named are built first, for the end-to-end
# tests; LINKS are further libraries the tests use.
function(brevlin_module_test name lib)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LINKS;PROGRAMS;FILES")
  _brevlin_listed_files(paths ${arg_FILES})
  add_executable(${name} ${paths})
  target_link_libraries(${name} PRIVATE ${lib} ${arg_LINKS} brevlin_test_support GTest::gtest
                        GTest::gmock GTest::gtest_main)
  if(arg_PROGRAMS)
    add_dependencies(${name} ${arg_PROGRAMS})
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
