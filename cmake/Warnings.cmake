# Warning flags for our own targets; third-party headers come in as SYSTEM includes. The header
# check (cmake/Checks.cmake) compiles with the same list.
set(GR_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Werror=return-type)
# The sanitizer pass builds with clang (for its fuzzer), which spells the local-shadow warning
# differently; the gcc pass keeps checking it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND GR_WARNING_FLAGS -Wshadow=local)
endif()
if(GR_WERROR)
  list(APPEND GR_WARNING_FLAGS -Werror)
endif()

function(gr_warnings target)
  target_compile_options(${target} PRIVATE ${GR_WARNING_FLAGS})
endfunction()

# Sources of a layer are globbed so that adding a file never means editing a shared list.
# EXCLUDE names sub-folders of dir that build as targets of their own.
function(gr_layer_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(sub IN LISTS arg_EXCLUDE)
    cmake_path(APPEND dir "${sub}" OUTPUT_VARIABLE excluded)
    set(kept "")
    foreach(src IN LISTS srcs)
      cmake_path(IS_PREFIX excluded "${src}" NORMALIZE inside)
      if(NOT inside)
        list(APPEND kept "${src}")
      endif()
    endforeach()
    set(srcs "${kept}")
  endforeach()
  if(NOT srcs)
    # A layer with no code yet still links as a library.
    set(srcs "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${srcs}" "")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  gr_warnings(${name})
  gr_precompiled_headers(${name})
endfunction()

# Programs take the layer libraries whole: components register themselves by name from static
# initialisers in their own source files, and a plain static link would drop every file that no
# code names directly (a class only a scene file creates, for one).
function(gr_link_layers target)
  string(REPLACE ";" "," layers "${ARGN}")
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layers}>")
endfunction()
