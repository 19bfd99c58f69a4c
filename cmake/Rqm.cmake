# Helpers shared by every layer's CMakeLists.

# rqm_layer(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A layer is a shared library whose headers are included as "<folder>/<File>.h" from the root.
function(rqm_layer target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  # No one replaces a layer's functions at load time: calls inside a layer are direct and may be
  # inlined, instead of going through the library's call table.
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# The host layers the module's units build on (those of this build tree).
set(RQM_HOST_LIBS rqm_host_data rqm_host_forms rqm_host_services rqm_host_db rqm_host_net)

# rqm_unit(<target> SOURCES ...): a unit of the package (screen/, filter/), compiled as an object
# library that module/ links into the one package library. It sees only the host layers.
function(rqm_unit target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${target} OBJECT ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(lib ${RQM_HOST_LIBS})
    if(TARGET ${lib})
      target_link_libraries(${target} PUBLIC ${lib})
    endif()
  endforeach()
endfunction()

# rqm_test(<name> SOURCES ... LIBS ... [LABELS ...] [PREFIX <text>]): one GoogleTest executable
# registered with CTest; PREFIX goes in front of every test name (e.g. "net.").
function(rqm_test name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}"
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    # One variable only: the discovered tests' properties are written as a flat list.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# rqm_screen_test(<name> SOURCES ... [LIBS ...] PREFIX <text>): a test of the screen or the filter
# dialog on the shared harness (tests/harness). Its tests run on SQLite under PREFIX and once
# more on the Firebird test server under "firebird.<PREFIX>" (skipped outside CI when no server
# is configured; scripts/firebird.sh starts one).
function(rqm_screen_test name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS;LABELS" ${ARGN})
  rqm_test(${name} SOURCES ${ARG_SOURCES} LIBS rqm_screen_harness ${ARG_LIBS}
           LABELS screen ${ARG_LABELS} PREFIX "${ARG_PREFIX}")
  gtest_discover_tests(${name}
    TEST_PREFIX "firebird.${ARG_PREFIX}"
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    # One variable only: the discovered tests' properties are written as a flat list.
    PROPERTIES ENVIRONMENT "RQM_SCREEN_TESTS_DATABASE=firebird"
               LABELS "screen;firebird;${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
