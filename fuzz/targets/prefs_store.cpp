// The preferences store file, read from disk as the game reads it; whatever loads saves back and
// must read again to the same entries.
#include <fstream>

#include "engine/prefs/PreferencesStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::Scratch() / "preferences.dat";
    std::filesystem::remove_all(fuzz::Scratch());
    std::filesystem::create_directories(fuzz::Scratch());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::PreferencesStore store(file);
    if (store.Load().status != engine::PreferencesStore::LoadStatus::Loaded) return 0;
    const std::string image = store.Serialize();
    if (image != fuzz::Text(data, size)) std::abort();  // a file that loads is exactly what it would save
    return 0;
}
