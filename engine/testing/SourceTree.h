#pragma once

#include <filesystem>

namespace engine::testing {

// The repository the tests read their fixtures and assets from: GR_SOURCE_DIR when set (CTest
// sets it), otherwise the source tree this program was built from, so a test program run by hand
// from any folder finds the same files. (__FILE__ is no help: the compiler cache makes it
// relative to the build folder.)
std::filesystem::path SourceTree();

}  // namespace engine::testing
