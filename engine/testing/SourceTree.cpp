/*
 * Looks the folder up again on each call, treating an empty GR_SOURCE_DIR as unset.
 */
#include "engine/testing/SourceTree.h"

#include <cstdlib>

namespace engine::testing {

std::filesystem::path SourceTree() {
    if (const char* src = std::getenv("GR_SOURCE_DIR"); src != nullptr && *src != '\0') return src;
    return GR_SOURCE_TREE;
}

}  // namespace engine::testing
