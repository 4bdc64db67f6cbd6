#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// Appends bytes to a file in one open-write-close, for logs that must be complete on disk after
// every line (a crash loses nothing written before it). A file that does not exist yet gets
// `head` first. Throws EngineError naming the file and the system's reason when it
// cannot be opened or written (a read-only or full folder); nothing is buffered between calls.
void AppendToFile(const std::filesystem::path& file, std::string_view head, std::string_view bytes);

}  // namespace engine
