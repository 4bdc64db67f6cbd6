// The preferences store file, read from disk as the game reads it; whatever loads must serialize
// back to the very same bytes.
#include <fstream>

#include "engine/prefs/PreferencesStore.h"
#include "engine/prefs/PrefsFileSystem.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The system's calls, but for the syncs: setting a damaged file aside syncs its folder, and what
// a sync makes durable is tested with the store itself, not here.
class Unsynced final : public engine::PrefsFileSystem {
public:
    int MakeTemporary(std::string& pattern) override { return System().MakeTemporary(pattern); }
    ssize_t Write(int fd, const void* data, std::size_t size) override { return System().Write(fd, data, size); }
    int Sync(int) override { return 0; }
    int Close(int fd) override { return System().Close(fd); }
    int Rename(const std::string& from, const std::string& to) override { return System().Rename(from, to); }
    int Unlink(const std::string& path) override { return System().Unlink(path); }
    int OpenFolder(const std::string& path) override { return System().OpenFolder(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Unsynced files;
    const std::filesystem::path file = fuzz::Scratch() / "preferences.dat";
    std::filesystem::remove_all(fuzz::Scratch());
    std::filesystem::create_directories(fuzz::Scratch());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::PreferencesStore store(file, files);
    if (store.Load().status != engine::PreferencesStore::LoadStatus::Loaded) return 0;
    const std::string image = store.Serialize();
    if (image != fuzz::Text(data, size)) std::abort();  // a file that loads is exactly what it would save
    return 0;
}
