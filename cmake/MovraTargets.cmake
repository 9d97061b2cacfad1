# Shared helpers for the module CMakeLists.

# Adds every folder below the current one as a module (but the EXCEPT ones). A folder without a
# CMakeLists.txt fails the configure: it would otherwise drop out of the build unnoticed.
function(movra_add_every_subdirectory)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB _dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_dir IN LISTS _dirs)
    get_filename_component(_name ${_dir} NAME)
    if(IS_DIRECTORY ${_dir} AND NOT _name IN_LIST ARG_EXCEPT)
      if(NOT EXISTS ${_dir}/CMakeLists.txt)
        message(FATAL_ERROR "${_dir} has no CMakeLists.txt: give it one or move it out of ${CMAKE_CURRENT_SOURCE_DIR}")
      endif()
      add_subdirectory(${_name})
    endif()
  endforeach()
endfunction()

# movra_headers(<target> [SYSTEM] [FOLDERS <folder>...])
# What a target may include is what the targets it links export: every target exports an include
# folder of its own, ${CMAKE_BINARY_DIR}/include/<target>, and never the project root. That folder
# holds a link to each header among the target's sources at the header's path from the project
# root, so includes keep reading "core/design/text/movra_text.h" and the compiler finds one only
# where its library is linked. FOLDERS links whole folders instead (the tests' helpers). SYSTEM
# marks the folder as a system one (generated code). A library exports the folder, a program uses
# it itself.
# The links are made at the end of the calling folder, once every target_sources() there has run;
# their paths do not change from one configure to the next, so the compiler cache keeps hitting.
function(movra_headers target)
  cmake_parse_arguments(ARG "SYSTEM" "" "FOLDERS" ${ARGN})
  set(folder ${CMAKE_BINARY_DIR}/include/${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  set(system)
  if(ARG_SYSTEM)
    set(system SYSTEM)
  endif()
  file(MAKE_DIRECTORY ${folder})
  target_include_directories(${target} ${system} ${scope} ${folder})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _movra_link_headers [[${target}]] [[${ARG_FOLDERS}]])")
endfunction()

function(_movra_link_headers target folders)
  set(folder ${CMAKE_BINARY_DIR}/include/${target})
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(wanted)
  foreach(source IN LISTS sources folders)
    if(source MATCHES "\\$<")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    # Only the project's own headers: generated ones live in the build tree and are found there.
    if(relative MATCHES "^\\.\\./" OR path MATCHES "^${CMAKE_BINARY_DIR}/")
      continue()
    endif()
    if(source IN_LIST folders OR path MATCHES "\\.(h|hpp)$")
      list(APPEND wanted ${relative})
      set(link ${folder}/${relative})
      set(current)
      if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} current)
      endif()
      if(NOT current STREQUAL path)
        get_filename_component(parent ${link} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${path} ${link} SYMBOLIC)
      endif()
    endif()
  endforeach()
  # A header that left the target's sources is no longer visible through it.
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  foreach(relative IN LISTS present)
    if(IS_SYMLINK ${folder}/${relative} AND NOT relative IN_LIST wanted)
      file(REMOVE ${folder}/${relative})
    endif()
  endforeach()
endfunction()

# Fails the configure if a target has a folder of the source tree, the build root, or another
# target's export folder among its include folders: through any of them, headers could be included
# again whatever the target links. Its own headers reach it through its folder under build/include
# (movra_headers); other targets' folders reach it only by linking them. A folder inside a generator
# expression ($<BUILD_INTERFACE:...>, $<1:...>, $<$<CONFIG:Debug>:...>) is checked as well.
function(movra_check_include_folders)
  set(exports ${PROJECT_BINARY_DIR}/include)
  set(folders_to_visit ${PROJECT_SOURCE_DIR})
  while(folders_to_visit)
    list(POP_FRONT folders_to_visit dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(includes ${target} ${property})
        if(NOT includes)
          continue()
        endif()
        # Every absolute path in the value, whatever generator expressions wrap it.
        string(REGEX MATCHALL "/[^$<>:;,]*" paths "${includes}")
        foreach(include IN LISTS paths)
          string(REGEX REPLACE "/+$" "" include "${include}")
          cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${include}" NORMALIZE in_sources)
          cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${include}" NORMALIZE in_build)
          cmake_path(IS_PREFIX exports "${include}" NORMALIZE in_exports)
          cmake_path(NORMAL_PATH include OUTPUT_VARIABLE normal)
          string(REGEX REPLACE "/+$" "" normal "${normal}")
          if((in_sources AND NOT in_build) OR normal STREQUAL PROJECT_BINARY_DIR OR normal STREQUAL exports)
            message(FATAL_ERROR "${target} has ${include} among its include folders (${property}): "
                                "give it its own headers with movra_headers() and link what it includes")
          endif()
          if(in_exports AND NOT normal STREQUAL "${exports}/${target}")
            message(FATAL_ERROR "${target} has another target's export folder ${include} among its include "
                                "folders (${property}): link that target instead")
          endif()
        endforeach()
      endforeach()
    endforeach()
    get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND folders_to_visit ${subdirectories})
  endwhile()
endfunction()

if(MOVRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Every test program links the modules statically, and the sanitizers' records of each global
  # and each check are pointers: as position-independent programs a third of the ~23 GB tree was
  # their relocations, which a program at a fixed address resolves when it is linked.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# Build-time environment, visible to every module that links movra_build_config.
add_library(movra_build_config INTERFACE)
target_compile_definitions(movra_build_config INTERFACE MOVRA_ENVIRONMENT="${MOVRA_ENVIRONMENT}")
if(MOVRA_ENVIRONMENT STREQUAL "prod")
  target_compile_definitions(movra_build_config INTERFACE MOVRA_PRODUCTION=1)
endif()
# MOVRA_TEST_OVERRIDES is defined only where the overrides are read (core/config, the channel
# factory) and in their tests.
if(NOT MOVRA_TEST_OVERRIDES AND MOVRA_BUILD_TESTS)
  message(WARNING "The tests that start the application against the local peers need -DMOVRA_TEST_OVERRIDES=ON "
                  "(scripts/test.sh passes it)")
endif()

# Warnings for our own code (generated code does not get them).
function(movra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(MOVRA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O3 reports inlined Qt and libstdc++ code as maybe uninitialised or out of bounds
  # where it is not (an optional QString moved from a default argument, a string append); the
  # -O2 builds of the test stages keep both checks.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-maybe-uninitialized -Wno-array-bounds>)
  endif()
endfunction()

# movra_add_test(<name> SOURCES ... [LIBS ...] [SANITIZED] [RESOURCE_LOCK <lock>] [TIMEOUT <s>])
# One GoogleTest executable; its main creates a QApplication on the offscreen platform.
# SANITIZED marks it for the AddressSanitizer/UBSan run in CI (label "sanitized").
function(movra_add_test name)
  cmake_parse_arguments(T "SANITIZED" "RESOURCE_LOCK;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE movra_test_main ${T_LIBS})
  movra_warnings(${name})
  # The sanitizer run builds and registers only the SANITIZED tests; the target still
  # exists so that callers can set its properties.
  if(MOVRA_SANITIZED_ONLY AND NOT T_SANITIZED)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  # One label only: a list value would shift every later name/value pair of PROPERTIES.
  set(label unit)
  if(T_SANITIZED)
    set(label sanitized)
    add_dependencies(sanitized_tests ${name})
  endif()
  set(props LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  if(T_TIMEOUT)
    list(APPEND props TIMEOUT ${T_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# movra_add_benchmark(<name> SOURCES ... [LIBS ...]) -> bench/<name>
function(movra_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark movra_bench_support ${B_LIBS})
  movra_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
