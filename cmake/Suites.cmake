# aldervale_suite(NAME LABEL SOURCES... [LIBS libs...])
# One GoogleTest executable registered with CTest under a label (unit, gl or e2e). LIBS names
# the floors the suite tests (core, render, sound, scene, shading, adventure, app, or only
# platform): a suite links what it uses, not the whole engine.
find_package(GTest REQUIRED)
include(GoogleTest)

function(aldervale_suite name label)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  if(ALDERVALE_UNIT_ONLY AND NOT label STREQUAL "unit")
    return()
  endif()
  add_executable(${name} ${S_SOURCES})
  target_link_libraries(${name} PRIVATE ${S_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set(_timeout 300)
  set(_lock)
  if(label STREQUAL "e2e")
    # The longest desktop run takes about 100 s (240 s on a machine three times oversubscribed);
    # a failed test runs again in ./test, so a hang must end well before that doubles.
    set(_timeout 400)
    # Keyboard, mouse and focus belong to the whole display: one e2e test at a time.
    set(_lock RESOURCE_LOCK x_display)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${label} TIMEOUT ${_timeout} ${_lock}
    DISCOVERY_TIMEOUT 60)
endfunction()
