# Build settings shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  # Debug information names the build folder, and ccache then keys every
  # object on it; mapped away, a fresh checkout elsewhere reuses the cache
  # (given CCACHE_BASEDIR above both, which scandroft.sh sets).
  add_compile_options(-fdebug-prefix-map=${CMAKE_BINARY_DIR}=.)
endif()

add_compile_options(-Wall -Wextra)

if(SCANDROFT_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(SCANDROFT_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(SCANDROFT_SANITIZE)
  message(FATAL_ERROR "SCANDROFT_SANITIZE must be address or thread")
endif()
# Line tables are all a sanitizer's or fuzzer's report needs; full debug
# information made those trees several times larger than the normal one.
if(SCANDROFT_SANITIZE OR SCANDROFT_FUZZ)
  add_compile_options(-g1)
endif()

find_package(Threads REQUIRED)

# scandroft_test(NAME LABEL <subsystem> [THREADS] [GUI] SOURCES ... LIBS ...)
# One GoogleTest binary; its cases are registered with CTest under the
# subsystem's label.  THREADS adds the label "threads": those cases also run
# under ThreadSanitizer in CI.  GUI adds "gui" for Qt widget tests, which the
# sanitizer runs leave out.
function(scandroft_test NAME)
  cmake_parse_arguments(T "THREADS;GUI" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "scandroft_test(${NAME}) needs a LABEL")
  endif()
  # gtest_discover_tests splits a list given as one property value, so the
  # subsystem label goes on the directory (one subsystem per test folder) and
  # only "threads" on the binary's own cases.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${T_LABEL})
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # One label at most here (see above).
  if(T_THREADS AND T_GUI)
    message(FATAL_ERROR "scandroft_test(${NAME}): THREADS and GUI exclude each other")
  elseif(T_THREADS)
    list(APPEND properties LABELS threads)
  elseif(T_GUI)
    list(APPEND properties LABELS gui)
  endif()
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} GTest::gmock)
  # Case tables name only the fields a case needs (designated initializers),
  # which GCC 12 reports as missing initializers.
  target_compile_options(${NAME} PRIVATE -Wno-missing-field-initializers)
  # Sanitizer runs leave the widget tests out, so their trees need not build
  # them (the target stays for the settings its folder adds to it).
  if(T_GUI AND SCANDROFT_SANITIZE)
    set_target_properties(${NAME} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  gtest_discover_tests(${NAME} PROPERTIES ${properties} DISCOVERY_TIMEOUT 120)
endfunction()

# libFuzzer builds: coverage and AddressSanitizer in every library; the
# targets in fuzz/ link the fuzzer's main.
if(SCANDROFT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# scandroft_library_module(NAME SOURCE <file> FOR <library> LIBS ...)
# A shared object holding a third-party library that only some runs need
# (loaded on first use through LoadProgramModule), so no program starts
# with it. It lands in bin/ beside the programs; FOR is the static library
# that loads it, which learns that folder as SCANDROFT_MODULE_DIR for runs
# from elsewhere in the build, and builds the module with itself.
function(scandroft_library_module NAME)
  cmake_parse_arguments(M "" "SOURCE;FOR" "LIBS" ${ARGN})
  add_library(${NAME} MODULE ${M_SOURCE})
  target_link_libraries(${NAME} PRIVATE ${M_LIBS})
  set_target_properties(${NAME} PROPERTIES PREFIX "lib" OUTPUT_NAME ${NAME}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin CXX_VISIBILITY_PRESET hidden)
  target_compile_definitions(${M_FOR} PRIVATE SCANDROFT_MODULE_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(${M_FOR} ${NAME})
endfunction()
