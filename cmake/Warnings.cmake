# Warning flags for our own targets; third-party headers come in as SYSTEM includes.
function(gr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
    -Woverloaded-virtual -Werror=return-type)
  if(GR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Sources of a layer are globbed so that adding a file never means editing a shared list.
function(gr_layer_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    # A layer with no code yet still links as a library.
    set(srcs "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${srcs}" "")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  gr_warnings(${name})
endfunction()

# Programs take the layer libraries whole: components register themselves by name from static
# initialisers in their own source files, and a plain static link would drop every file that no
# code names directly (a class only a scene file creates, for one).
function(gr_link_layers target)
  string(REPLACE ";" "," layers "${ARGN}")
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layers}>")
endfunction()
