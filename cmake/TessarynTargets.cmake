# Helpers shared by every folder's CMakeLists.txt.

# Warnings (and sanitizers) for our own targets only; third-party headers come in as SYSTEM.
function(tessaryn_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(TESSARYN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TESSARYN_SANITIZE)
    # GCC 12 reports maybe-uninitialized falsely on inlined std::variant/std::vector moves once
    # the sanitizers instrument them; the plain builds keep the warning.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-maybe-uninitialized)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A static library of every .cpp below DIR (recursively, or only DIR itself with FLAT), with
# src/ on the include path so that code includes "base/error/error.hpp", "engine/whisper.h",
# "shell/app_handle.hpp". Which folder may include which is checked by scripts/check-layers.
function(tessaryn_add_library name)
  cmake_parse_arguments(ARG "FLAT" "DIR" "LIBS;EXCLUDE;SOURCES" ${ARGN})
  if(ARG_FLAT)
    file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.c")
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.c")
  endif()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  list(APPEND sources ${ARG_SOURCES})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  tessaryn_target_defaults(${name})
endfunction()

# One GoogleTest executable from every .cpp below the calling folder, registered with CTest.
function(tessaryn_add_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_compile_definitions(${name} PRIVATE TESSARYN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TESSARYN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  tessaryn_target_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# add_subdirectory for every direct child of the calling folder that has a CMakeLists.txt,
# so a new area joins the build without editing its parent.
# Names passed as arguments are skipped (the caller added them already).
function(tessaryn_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(child_name "${child}" NAME)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt" AND NOT child_name IN_LIST ARGN)
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
