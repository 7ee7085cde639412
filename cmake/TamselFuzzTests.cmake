# The fuzz tests: when clang and its fuzzer runtime are present, the test build
# also builds the fuzz targets (a build of their own in fuzz-build/: clang, ASan and
# UBSan) and runs each over its seed files for a few seconds (CTest label "fuzz"),
# so that an input of fuzz/corpus/ that crashes again fails the suite.
option(TAMSEL_FUZZ_TESTS "Build the fuzz targets with clang and run them over their corpora as tests" ON)
set(TAMSEL_FUZZ_TEST_SECONDS 3 CACHE STRING "Seconds each fuzz test runs, its corpus included")

if(NOT TAMSEL_FUZZ_TESTS OR TAMSEL_BUILD_FUZZ)
  return()
endif()

find_program(TAMSEL_FUZZ_CC clang)
find_program(TAMSEL_FUZZ_CXX clang++)
if(NOT TAMSEL_FUZZ_CC OR NOT TAMSEL_FUZZ_CXX)
  message(STATUS "Fuzz tests: off (no clang)")
  return()
endif()

# clang without its fuzzer runtime cannot link the targets.
set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/fuzz-probe)
file(WRITE ${probe_dir}/probe.cpp
  "#include <cstddef>\n#include <cstdint>\n"
  "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
execute_process(
  COMMAND ${TAMSEL_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp -o ${probe_dir}/probe
  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
if(NOT probe_result EQUAL 0)
  message(STATUS "Fuzz tests: off (clang cannot link -fsanitize=fuzzer; install its runtime)")
  return()
endif()
message(STATUS "Fuzz tests: on (${TAMSEL_FUZZ_CXX})")

set(fuzz_build_dir ${CMAKE_BINARY_DIR}/fuzz-build)
set(fuzz_cmake_args
  -DCMAKE_C_COMPILER=${TAMSEL_FUZZ_CC}
  -DCMAKE_CXX_COMPILER=${TAMSEL_FUZZ_CXX}
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DTAMSEL_BUILD_FUZZ=ON
  -DTAMSEL_SANITIZE=ON
  -DTAMSEL_BUILD_TESTS=OFF)
foreach(language C CXX)
  if(CMAKE_${language}_COMPILER_LAUNCHER)
    list(APPEND fuzz_cmake_args -DCMAKE_${language}_COMPILER_LAUNCHER=${CMAKE_${language}_COMPILER_LAUNCHER})
  endif()
endforeach()

include(ExternalProject)
ExternalProject_Add(fuzz_targets
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${fuzz_build_dir}
  CMAKE_ARGS ${fuzz_cmake_args}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${fuzz_build_dir} --target tamsel_fuzz
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

include(${CMAKE_SOURCE_DIR}/fuzz/fuzz_targets.cmake)
foreach(target ${TAMSEL_FUZZ_TARGETS})
  # New inputs go to a folder of the build, never into the seed files.
  set(work_dir ${CMAKE_BINARY_DIR}/fuzz-work/${target})
  file(MAKE_DIRECTORY ${work_dir})
  set(dictionary ${CMAKE_SOURCE_DIR}/fuzz/dictionaries/${target}.dict)
  # A fixed seed: the same mutations on every run, so that a failure can be repeated.
  set(options -max_total_time=${TAMSEL_FUZZ_TEST_SECONDS} -seed=1 -timeout=20 -close_fd_mask=3)
  if(EXISTS ${dictionary})
    list(APPEND options -dict=${dictionary})
  endif()
  add_test(NAME fuzz.${target}
    COMMAND ${fuzz_build_dir}/fuzz/${target}_fuzzer ${options} ${work_dir} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target})
  set_tests_properties(fuzz.${target} PROPERTIES LABELS fuzz
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/fuzz/lsan.supp")
endforeach()
