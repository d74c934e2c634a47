# One library per layer: every .cpp/.h anywhere below the layer's folder
# belongs to it, so a new file or subfolder needs no edit here.
#
# The Debug build (the one the tests use) links the layers as shared
# libraries: a test program then links against a handful of .so files
# instead of re-reading every layer's objects, which is where most of a
# rebuild went. Other builds link statically into one program.
if(NOT DEFINED ZELVO_SHARED_LAYERS)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(ZELVO_SHARED_LAYERS ON)
  else()
    set(ZELVO_SHARED_LAYERS OFF)
  endif()
endif()
set(ZELVO_SHARED_LAYERS ${ZELVO_SHARED_LAYERS} CACHE BOOL "Link the layers as shared libraries")
if(ZELVO_SHARED_LAYERS)
  set(ZELVO_LAYER_TYPE SHARED)
else()
  set(ZELVO_LAYER_TYPE STATIC)
endif()

# Unity batches: a file of this project is small beside what it includes
# (a typical test file is 200,000 lines after preprocessing, 3% of them its
# own), and a Debug build emits its own copy of every inline Qt and
# GoogleTest function, and of every template the file instantiates, in each
# translation unit. Compiling several files as one shares all of that.
# Measured with the sanitizer build on one core: a batch of six voucher tests
# takes 45 s, of which 14 s are the headers alone and most of the rest the
# instantiations the first few tests make; twelve of them take 54 s, not 90.
# Layer files share less (two batches of six: 38 s, as one batch: 31 s).
# So test programs take large batches and layers moderate ones; an edit to
# one test file recompiles its batch, about a minute. 0 compiles file by
# file (ZELVO_UNITY_BATCH=0 when a compile error needs the single file's view).
# Precompiled headers were measured too and do not pay here: loading the
# 170-280 MB header image costs each batch more system time than parsing
# saves (the voucher tests: 265 s with one, 224 s without).
set(ZELVO_UNITY_BATCH 12 CACHE STRING "Source files per unity batch of a layer (0: no unity build at all)")
set(ZELVO_TEST_UNITY_BATCH 16 CACHE STRING "Test files per unity batch of a test program")
function(zelvo_unity target size)
  if(ZELVO_UNITY_BATCH GREATER 0 AND size GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    # GCC takes every file a batch includes for a header, where a test
    # fixture in an unnamed namespace would be a real fault; in a .cpp it is not.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Test programs in the Debug build carry line tables only: sanitizer reports
# and backtraces keep their files and lines, and the test code compiles a
# seventh faster (a voucher test batch: 48-50 s with -g, 42-43 s with -g1).
# The layers keep full debug information for stepping through the program.
option(ZELVO_TEST_LINE_TABLES "Test programs with line tables only (-g1) in the Debug build" ON)

# UNITY: the layer's files compile in unity batches too; a layer takes it
# once no two of its files define the same name in their unnamed namespaces.
function(zelvo_layer name)
  cmake_parse_arguments(ARG "UNITY" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} ${ZELVO_LAYER_TYPE} ${srcs})
  # libzelvo_core.so and the like: no clash with a system library's name.
  set_target_properties(${name} PROPERTIES AUTOMOC ON OUTPUT_NAME zelvo_${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_UNITY)
    zelvo_unity(${name} ${ZELVO_UNITY_BATCH})
  endif()
  if(ZELVO_SHARED_LAYERS)
    # A layer names every layer it uses: a symbol left for a higher layer to
    # supply fails here, as it would in the static build.
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# One GoogleTest program per layer, from every .cpp below the layer's test
# folder. Tests run headless and with the registry and data folders pointed
# at a scratch directory, so a test run never touches the user's own settings.
# SHARDS n runs a long program as n CTest entries, each taking every n-th
# test, so that one layer's program does not hold up the parallel run.
# SMALL_SERVER filter: the tests the GoogleTest filter names run in an entry
# <name>.small-server of their own, on a private PostgreSQL server of
# max_connections 20 that they may fill, and not in the parallel run.
# A test program's time-out only catches a hang: it is no judgement of speed,
# and a loaded two-core machine runs a long program several times slower than
# a quiet one, so it is set far beyond any program's quiet time.
set(ZELVO_TEST_TIMEOUT 3600 CACHE STRING "Seconds after which CTest takes a test program for hung")
function(zelvo_test name)
  cmake_parse_arguments(ARG "" "SHARDS;SMALL_SERVER" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${srcs})
  set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock zelvo_testsupport)
  # Each test file keeps its names in a namespace of its own
  # (scripts/check-test-namespaces), so files whose fixtures share a name
  # still compile as one batch.
  zelvo_unity(test_${name} ${ZELVO_TEST_UNITY_BATCH})
  if(ZELVO_TEST_LINE_TABLES AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(test_${name} PRIVATE -g1)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
  # Runs the program once more only when the leak check's own tracer crashed
  # after every test passed (see the script).
  set(run ${PROJECT_SOURCE_DIR}/scripts/run-test-program)
  if(ARG_SMALL_SERVER)
    add_test(NAME ${name}.small-server COMMAND ${PROJECT_SOURCE_DIR}/scripts/pg-test-cluster.sh ${run} $<TARGET_FILE:test_${name}>)
    set_tests_properties(${name}.small-server PROPERTIES
      ENVIRONMENT "${env};ZELVO_PG_MAX_CONNECTIONS=20;GTEST_FILTER=${ARG_SMALL_SERVER}" TIMEOUT ${ZELVO_TEST_TIMEOUT})
    list(APPEND env "GTEST_FILTER=-${ARG_SMALL_SERVER}")
  endif()
  # A log-in waits up to two minutes for its server (15 s in the program):
  # a loaded machine's sanitizer build may take longer than 15 s to connect.
  # The small-server tests keep the program's limit, which they test.
  list(APPEND env "ZELVO_CONNECT_TIMEOUT=120")
  # A statement likewise has ten minutes (30 s in the program): a fixture's
  # catalogue query or book creation took longer than 30 s on a loaded
  # machine. Tests of the time-out set their own on the connection.
  list(APPEND env "ZELVO_COMMAND_TIMEOUT=600")
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${run} $<TARGET_FILE:test_${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ZELVO_TEST_TIMEOUT})
  else()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}.${i} COMMAND ${run} $<TARGET_FILE:test_${name}>)
      set_tests_properties(${name}.${i} PROPERTIES
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}" TIMEOUT ${ZELVO_TEST_TIMEOUT})
    endforeach()
  endif()
endfunction()
