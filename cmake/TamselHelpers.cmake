# tamsel_add_test(NAME src...): one GoogleTest executable per subsystem, its cases
# registered with CTest one by one.
include(GoogleTest)
find_package(GTest REQUIRED)
function(tamsel_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE tamsel_core tamsel_testsupport GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
