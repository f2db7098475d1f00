# The tests (`make test`, ctest), the benchmarks (`make bench`) and the test implementation of
# the host layer that both use; included when BUILD_TESTING is on.
find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()

# Test implementation of the host layer.
pxr_sources(TESTING_SOURCES platform/testing)
add_library(pxr_testing STATIC ${TESTING_SOURCES})
target_link_libraries(pxr_testing PUBLIC pxr_base)

# Benchmarks: every bench/*.cpp is one program in build/bench (run by `make bench`).
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src IN LISTS BENCH_SOURCES)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE pxr_testing pxr_core resbox_core pxr_base)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endforeach()

# Unit tests: the *_test.cpp files of a folder make one test program.
set(TEST_DIRS common platform pxr/services pxr/store pxr/selector pxr/print pxr/startup modules instl
    resbox tests)
foreach(dir IN LISTS TEST_DIRS)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  if(tests)
    string(REPLACE "/" "_" tname "test_${dir}")
    add_executable(${tname} ${tests})
    target_link_libraries(${tname} PRIVATE pxr_testing pxr_core instl_core resbox_core pxr_base
                          GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${tname} PRIVATE
      PXR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PXR_BUILD_DIR="${CMAKE_BINARY_DIR}")
    # The tests run the programs, and make_test_picture for pictures too large to commit.
    add_dependencies(${tname} PXR RESBOX PXRINSTL pxr_res make_test_picture)
    gtest_discover_tests(${tname} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                         PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
  endif()
endforeach()

# No folder includes a header of a folder above it (the order is in the script).
add_test(NAME layers COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_layers.sh ${CMAKE_SOURCE_DIR})
# ... and the check fails on planted trees whose includes climb.
add_test(NAME layers_planted
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_layers_test.sh ${CMAKE_SOURCE_DIR})
add_test(NAME formatting COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_format.sh ${CMAKE_SOURCE_DIR})
# The lock rules written as annotations hold (Clang's analysis, whatever compiler builds).
add_test(NAME thread_safety
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_thread_safety.sh ${CMAKE_SOURCE_DIR})
# These three read the source tree alone, whatever the build: `make test` runs them with the
# first build's tests and leaves them out of the sanitizer build's run (label source).
set_tests_properties(layers layers_planted thread_safety PROPERTIES LABELS "unit;source")
set_tests_properties(thread_safety PROPERTIES SKIP_RETURN_CODE 77)

# End-to-end tests: every tests/e2e/*.sh runs against the built programs.
file(GLOB E2E_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.sh)
foreach(script IN LISTS E2E_SCRIPTS)
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME e2e_${name} COMMAND bash ${script})
  set_tests_properties(e2e_${name} PROPERTIES LABELS e2e TIMEOUT 600 SKIP_RETURN_CODE 77
    ENVIRONMENT "PXR_SOURCE_DIR=${CMAKE_SOURCE_DIR};PXR_BUILD_DIR=${CMAKE_BINARY_DIR}")
endforeach()
