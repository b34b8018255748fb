# Shared build helpers: one static library per folder, one test binary per folder.

# Folders (paths from the repository root) left out of this build tree, for working on one part
# while another is mid-edit: -DJH_SKIP="engine/storage;platform".
set(JH_SKIP "" CACHE STRING "Folders to leave out of the build")

function(jh_add_dir dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(NOT rel IN_LIST JH_SKIP)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every listed folder that has a CMakeLists.txt.
function(jh_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      jh_add_dir(${dir})
    endif()
  endforeach()
endfunction()

# Adds every direct sub-folder that has a CMakeLists.txt, in the order given by ORDER first,
# then the rest alphabetically.
function(jh_add_all_subdirectories)
  cmake_parse_arguments(ARG "" "" "ORDER" ${ARGN})
  set(done "")
  foreach(dir IN LISTS ARG_ORDER)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      jh_add_dir(${dir})
      list(APPEND done ${dir})
    endif()
  endforeach()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      list(FIND done ${dir} seen)
      if(seen EQUAL -1)
        jh_add_dir(${dir})
      endif()
    endif()
  endforeach()
endfunction()

# Unity builds: the sources of a library or test binary compile in batches of JH_UNITY_BATCH_SIZE
# per translation unit, so that the headers and the templates they share are parsed and generated
# once per batch instead of once per source. Names in a source's anonymous namespace must therefore
# be unique within its folder; a source that cannot share a unit says why and sets
# SKIP_UNITY_BUILD_INCLUSION. Sources with their own compile options or definitions compile alone.
# -DJH_UNITY_BATCH_SIZE=1 compiles every ungrouped source alone, -DJH_UNITY_BUILD=OFF every source.
option(JH_UNITY_BUILD "Compile sources in batches, one translation unit per batch" ON)
set(JH_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per translation unit in unity builds")
set(JH_UNITY_GROUPS_PER_UNIT 4 CACHE STRING "Whole source groups (UNITY_GROUP) per translation unit")
function(jh_unity_batches target)
  if(JH_UNITY_BUILD)
    # At the end of the folder's CMakeLists.txt, when every source property is set.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL jh_write_unity_sources [[${target}]])")
  endif()
endfunction()

# jh_unity_groups(TARGET): the target's sources that carry a UNITY_GROUP compile
# JH_UNITY_GROUPS_PER_UNIT whole groups per translation unit, the others in batches. The generated
# backend sources carry their groups (one per operation) in generated/sources.cmake.
function(jh_unity_groups target)
  set_target_properties(${target} PROPERTIES JH_UNITY_GROUPED ON)
endfunction()

# jh_write_unity_unit(PREFIX): writes the batch collected so far (`content`, `batch`) as the unit
# file <dir>/PREFIX_<index>.cpp, adds it to `units` and its sources to `batched`, and starts the
# next batch. A macro: it updates the calling function's variables.
macro(jh_write_unity_unit prefix)
  set(unit ${dir}/${prefix}_${index}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
  list(APPEND units ${unit})
  list(APPEND batched ${batch})
  math(EXPR index "${index} + 1")
  set(batch "")
  set(content "")
endmacro()

# The unit files include their sources by their path from the repository root (an include root of
# every target), not by absolute path as CMake's own unity files do, so that the compiler cache
# hits them in direct mode from a clone in another folder too.
function(jh_write_unity_sources target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(grouped ${target} JH_UNITY_GROUPED)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(units "")
  set(batched "")
  # Ungrouped sources, in the order listed.
  set(batch "")
  set(content "")
  set(groups "")
  set(index 0)
  list(APPEND sources "")  # flushes the last batch
  foreach(src IN LISTS sources)
    set(take OFF)
    set(group "")
    if(src MATCHES "\\.cpp$")
      get_filename_component(path ${src} ABSOLUTE)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} in_sources)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} in_build)
      if(in_sources AND NOT in_build)
        set(take ON)
      endif()
      foreach(prop SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value ${src} ${prop})
        if(value)
          set(take OFF)
        endif()
      endforeach()
      get_source_file_property(group ${src} UNITY_GROUP)
      if(NOT grouped OR NOT group)
        set(group "")
      endif()
    endif()
    if(take AND group)
      list(APPEND groups ${group})
      list(APPEND members_${group} ${src})
      string(APPEND content_${group} "#include \"${rel}\"\n")
    elseif(take AND JH_UNITY_BATCH_SIZE GREATER 1)
      list(APPEND batch ${src})
      string(APPEND content "#include \"${rel}\"\n")
    endif()
    list(LENGTH batch count)
    if(count EQUAL JH_UNITY_BATCH_SIZE OR (src STREQUAL "" AND count GREATER 1))
      jh_write_unity_unit(unity)
    endif()
  endforeach()
  # Grouped sources: whole groups, in the order of their first source.
  list(REMOVE_DUPLICATES groups)
  list(APPEND groups "")
  set(batch "")
  set(content "")
  set(count 0)
  set(index 0)
  foreach(group IN LISTS groups)
    if(group)
      list(APPEND batch ${members_${group}})
      string(APPEND content "${content_${group}}")
      math(EXPR count "${count} + 1")
    endif()
    if(count EQUAL JH_UNITY_GROUPS_PER_UNIT OR (group STREQUAL "" AND count GREATER 0))
      jh_write_unity_unit(groups)
      set(count 0)
    endif()
  endforeach()
  if(units)
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${units})
  endif()
endfunction()

# jh_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose include root is the repository root, so headers are included
# by their path: #include "engine/core/GameObject.h".
function(jh_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  jh_unity_batches(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# jh_tests(NAME SOURCES ... [DEPS ...])
# One GoogleTest binary, registered with CTest test by test.
option(JH_TESTS_FULL_DEBUG_INFO "Full debug information (-g) in test sources, for stepping through a test" OFF)
function(jh_tests name)
  if(NOT JH_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  jh_unity_batches(${name})
  # engine_testing_folders: the app's data and cache folders in a scratch folder per test process.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} engine_testing_folders GTest::gmock GTest::gtest GTest::gtest_main)
  # Test sources carry line tables only: enough for stack traces and sanitizer reports, and a
  # quarter less compile time than full debug information in the RelWithDebInfo tree.
  if(NOT JH_TESTS_FULL_DEBUG_INFO)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
  endif()
  # Whole-scene tests play a game to its end (tens of seconds each): a parallel run starts them
  # first, right after the whole-game app runs, so that they do not lengthen the run's tail.
  set(cost 0)
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "SceneTest\\.cpp$")
      math(EXPR cost "100 * ${JH_TEST_COST_SCALE}")
    endif()
  endforeach()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    # gtest_discover_tests keeps only the first entry of an ENVIRONMENT list; scripts/test
    # exports SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy for every test.
    PROPERTIES ENVIRONMENT "JH_SOURCE_DIR=${PROJECT_SOURCE_DIR}" COST ${cost}
    DISCOVERY_TIMEOUT 60)
endfunction()

# jh_opencv(core imgproc ...): one target jh_opencv_<module> per OpenCV module, found from Debian's
# per-module development packages (OpenCV's CMake package comes only with the full libopencv-dev).
# The headers are system headers, so OpenCV's own warnings stay out of the build.
function(jh_opencv)
  find_path(JH_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
  foreach(module IN LISTS ARGN)
    if(NOT TARGET jh_opencv_${module})
      find_library(JH_OPENCV_${module}_LIB opencv_${module} REQUIRED)
      add_library(jh_opencv_${module} INTERFACE IMPORTED GLOBAL)
      set_target_properties(jh_opencv_${module} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${JH_OPENCV_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES ${JH_OPENCV_${module}_LIB})
    endif()
  endforeach()
endfunction()
