/*
 * Builds content paths under one root folder. A folder given to SetRoot wins; otherwise the first
 * call to Root searches and keeps the result, so later environment changes go unnoticed until
 * ResetRoot. Both values are process-wide and unlocked, and Root returns a reference into them,
 * which SetRoot or ResetRoot may change or invalidate.
 */
#include "engine/content/AssetDirectory.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace engine {

namespace {

std::optional<std::filesystem::path>& Chosen() {
    static std::optional<std::filesystem::path> chosen;
    return chosen;
}
std::optional<std::filesystem::path>& Found() {
    static std::optional<std::filesystem::path> found;
    return found;
}

bool IsFolder(const std::filesystem::path& p) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as no folder instead of throwing.
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path Discover() {
    // Taken without checking that the folder exists, so a set but wrong value does not fall
    // through to the later candidates.
    if (const char* env = std::getenv("GR_ASSETS_DIR"); env != nullptr && *env != '\0') return env;
    // An unreadable link gives an empty folder, and the path would then be plain "assets",
    // relative to the working directory; the first check rules that out.
    if (auto next = ExecutableFolder() / "assets"; IsFolder(ExecutableFolder()) && IsFolder(next)) return next;
    if (const char* src = std::getenv("GR_SOURCE_DIR"); src != nullptr && *src != '\0') {
        if (auto p = std::filesystem::path(src) / "assets"; IsFolder(p)) return p;
    }
    // The source tree this engine was built from. The build names it: __FILE__ may be relative
    // to the build folder when the compiler cache rewrites paths.
    return std::filesystem::path(GR_SOURCE_TREE) / "assets";
}

}  // namespace

const std::filesystem::path& AssetDirectory::Root() {
    if (Chosen()) return *Chosen();
    if (!Found()) Found() = Discover();
    return *Found();
}

void AssetDirectory::SetRoot(std::filesystem::path root) { Chosen() = std::move(root); }

void AssetDirectory::ResetRoot() {
    Chosen().reset();
    Found().reset();
}

std::filesystem::path AssetDirectory::ResourceFile(std::string_view resourcePath, std::string_view extension) {
    std::filesystem::path p = Root() / "resources";
    // The extension is appended, not substituted, so a dotted name such as "a.b" becomes
    // "a.b.json".
    p /= std::filesystem::path(std::string(resourcePath) + std::string(extension));
    return p;
}

std::filesystem::path AssetDirectory::File(std::string_view relativePath) {
    return Root() / std::filesystem::path(std::string(relativePath));
}

}  // namespace engine
