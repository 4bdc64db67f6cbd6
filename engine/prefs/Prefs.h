#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The running world's preferences store, the way game code reaches it (PrefsSystem owns it: opened
// at first use from the persistent data folder, saved at pause and at quit).
class Prefs {
public:
    static bool HasKey(std::string_view key);
    // Whether the key holds an int (false when it is absent or holds a string).
    static bool HoldsInt(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, int32_t value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
};

}  // namespace engine
