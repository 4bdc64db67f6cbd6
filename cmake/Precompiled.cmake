# Precompiled headers. Most of a cold build's compile time goes into parsing the same standard
# headers (and fmt) again in every source; with a precompiled header each is parsed once.
# - The test programs have one each, with GoogleTest on top, in every build.
# - With clang (the sanitizer passes), library, game, the test helpers, the app and the fuzz
#   programs share one more, made by the target gr_precompiled with the flags they all compile
#   with (what the engine gives its users); the engine makes its own, because the libraries it
#   wraps add flags of their own to it.
# gcc 12 gets no precompiled header for the layers: with one, its -O2 passes report bogus
# -Warray-bounds and -Wstringop-overflow inside libstdc++'s string code for ordinary string
# concatenations (game/core/Game.cpp, game/services/Analytics.cpp), which warnings as errors
# would turn into a broken build.
# Only the standard library and fmt go in, never a header of ours or one of the libraries the
# engine wraps: those stay behind their wrappers, and editing our headers rebuilds no more than
# it did. The header check (cmake/Checks.cmake) parses every header without any of this, and
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without it to show that each source still
# includes what it uses.
set(GR_PRECOMPILED_HEADERS
  <algorithm> <array> <atomic> <cmath> <coroutine> <cstddef> <cstdint> <exception> <filesystem>
  <functional> <limits> <map> <memory> <optional> <span> <sstream> <string> <string_view> <tuple>
  <type_traits> <typeinfo> <unordered_map> <utility> <variant> <vector> <fmt/format.h>)

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  function(gr_precompiled_headers target)
  endfunction()
  return()
endif()

# clang stamps the time into a precompiled header, which would make every source built with it a
# compiler-cache miss; without the stamp, the same header gives the same file.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")

# The shared precompiled header: an object library of one empty source, never linked, that exists
# to make it with exactly the flags of the engine's users.
set(gr_precompiled_src "${CMAKE_BINARY_DIR}/gr_precompiled.cpp")
file(CONFIGURE OUTPUT "${gr_precompiled_src}" CONTENT "")
add_library(gr_precompiled OBJECT "${gr_precompiled_src}")
target_link_libraries(gr_precompiled PRIVATE fmt::fmt Threads::Threads)
target_include_directories(gr_precompiled PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(gr_precompiled PRIVATE ${GR_WARNING_FLAGS})
target_precompile_headers(gr_precompiled PRIVATE ${GR_PRECOMPILED_HEADERS})

function(gr_precompiled_headers target)
  if(target STREQUAL "engine")
    target_precompile_headers(engine PRIVATE ${GR_PRECOMPILED_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM gr_precompiled)
  endif()
endfunction()
