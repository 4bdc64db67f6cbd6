# Checks on the code itself that run with the tests (included when GR_BUILD_TESTS is on).

# Every header of engine, library, game and app compiles on its own, included twice (so a missing
# `#pragma once` shows too). Each header gets a generated one-line source that the compiler only
# parses (-fsyntax-only): no precompiled header, so a header that leans on what its includer
# happened to include first fails here. A header is parsed again only when it or something it
# includes changes; a stamp file records the last clean parse.
function(gr_header_check)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
    "${PROJECT_SOURCE_DIR}/engine/*.h" "${PROJECT_SOURCE_DIR}/library/*.h"
    "${PROJECT_SOURCE_DIR}/game/*.h" "${PROJECT_SOURCE_DIR}/app/*.h")
  list(SORT headers)

  # The engine's own headers may reach the third-party libraries it wraps; the compiler's own
  # search folders stay out (an -isystem /usr/include would break the standard library's
  # include_next).
  set(system_dirs ${BULLET_INCLUDE_DIRS} ${STB_INCLUDE_DIR} ${RECAST_INCLUDE_DIR})
  foreach(dep SDL2::SDL2 PkgConfig::EPOXY PkgConfig::UTF8PROC nlohmann_json::nlohmann_json fmt::fmt)
    get_target_property(dirs ${dep} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      list(APPEND system_dirs ${dirs})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES system_dirs)
  set(flags ${CMAKE_CXX20_STANDARD_COMPILE_OPTION} ${GR_WARNING_FLAGS} "-I${PROJECT_SOURCE_DIR}")
  foreach(dir IN LISTS system_dirs)
    if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES AND NOT dir MATCHES "^\\$<")
      list(APPEND flags -isystem "${dir}")
    endif()
  endforeach()

  # Through the compiler cache when there is one: a clean build with a warm cache parses only the
  # headers that changed. A failed parse is never cached, so a broken header still fails.
  set(launcher "")
  if(CCACHE_PROGRAM)
    set(launcher ${CCACHE_PROGRAM})
  endif()

  set(out "${CMAKE_BINARY_DIR}/header_check")
  set(stamps "")
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${header}" id)
    set(src "${out}/${id}.cpp")
    set(stamp "${out}/${id}.ok")
    # Rewritten only when its text changes, so a new configure does not parse everything again.
    file(CONFIGURE OUTPUT "${src}" CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
    add_custom_command(OUTPUT "${stamp}"
      COMMAND ${launcher} ${CMAKE_CXX_COMPILER} ${flags} -fsyntax-only -MD -MF "${stamp}.d" -MT "${stamp}" "${src}"
      COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
      DEPENDS "${src}"
      DEPFILE "${stamp}.d"
      COMMENT "Header on its own: ${header}"
      VERBATIM)
    list(APPEND stamps "${stamp}")
  endforeach()
  add_custom_target(header_check ALL DEPENDS ${stamps})
endfunction()

if(GR_CHECK_HEADERS)
  gr_header_check()
  # Part of the normal build; the test makes a plain `ctest` after an edit catch it as well.
  add_test(NAME checks.HeadersCompileAlone COMMAND ${CMAKE_COMMAND} --build "${CMAKE_BINARY_DIR}" --target header_check)
endif()

if(GR_CHECK_FORMAT)
  add_test(NAME checks.Format COMMAND bash "${PROJECT_SOURCE_DIR}/tools/checks/check_format.sh")
endif()

# The shipped program carries none of the test helpers (they live in engine_testing).
add_test(NAME checks.GameLinksNoTestCode
  COMMAND bash "${PROJECT_SOURCE_DIR}/tools/checks/check_no_test_code.sh" $<TARGET_FILE:gear-runner>)
