#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The names of an enum's values. Files write enums by name and may read them by name or number;
// a flags enum may also be written as a list of names whose bits are combined.
class EnumDescription {
public:
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
    bool flags = false;

    std::optional<int64_t> ValueOf(std::string_view valueName) const {
        for (const auto& [n, v] : values)
            if (n == valueName) return v;
        return std::nullopt;
    }
    const std::string* NameOf(int64_t value) const {
        for (const auto& [n, v] : values)
            if (v == value) return &n;
        return nullptr;
    }
    std::string Names() const {
        std::string out;
        for (const auto& [n, v] : values) out += (out.empty() ? "" : ", ") + n;
        return out;
    }
};

// Handed to an enum's DeclareEnum function:
//   inline void DeclareEnum(engine::EnumDeclaration<SlotType>& e) {
//       e.Value("Head", SlotType::Head).Value("Chest", SlotType::Chest);
//   }
template <class E>
class EnumDeclaration {
public:
    explicit EnumDeclaration(EnumDescription& description) : _description(description) {}
    EnumDeclaration& Value(std::string_view valueName, E value) {
        _description.values.emplace_back(std::string(valueName), static_cast<int64_t>(value));
        return *this;
    }
    // The values are bits that combine.
    EnumDeclaration& Flags() {
        _description.flags = true;
        return *this;
    }

private:
    EnumDescription& _description;
};

}  // namespace engine
