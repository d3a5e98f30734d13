# brevlin_library(NAME GLOB_DIR LIBS...): a module library from every *.cc of
# the calling directory except main.cc; skipped while the module has none.
function(brevlin_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cc$")
  foreach(excluded ${BREVLIN_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# brevlin_program(NAME LIB): the program from main.cc over its library.
function(brevlin_program name lib)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cc AND TARGET ${lib})
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cc)
    target_link_libraries(${name} PRIVATE ${lib})
  endif()
endfunction()

# brevlin_module_test(NAME LIB [PROGRAMS...]): one GoogleTest program per
# module from every *.cc in the calling directory; the programs named are built
# first, for the end-to-end tests.
function(brevlin_module_test name lib)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  if(NOT test_sources OR NOT TARGET ${lib})
    return()
  endif()
  add_executable(${name} ${test_sources})
  target_link_libraries(${name} PRIVATE ${lib} brevlin_test_support GTest::gtest GTest::gmock
                        GTest::gtest_main)
  foreach(program ${ARGN})
    if(TARGET ${program})
      add_dependencies(${name} ${program})
    endif()
  endforeach()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
