#pragma once
// The JSON reading shared by the animation module's loaders. Private to engine/animation's .cpp
// files: the JSON library stays out of public headers.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/animation/AnimationClip.h"
#include "engine/base/Errors.h"
#include "engine/serialization/JsonValues.h"

namespace engine::animjson {

using Json = json::UnorderedJson;

// Where a value sits in the text ("layers[0].states[2].speed") and which text it is.
class Reader {
public:
    explicit Reader(std::string source) : _source(std::move(source)) {}
    const std::string& Source() const { return _source; }
    [[noreturn]] void Fail(const std::string& location, const std::string& problem) const;

    Json Parse(std::string_view text) const;
    // Members not listed are refused: a misspelt key would otherwise be dropped without a word.
    void CheckObject(const Json& value, const std::string& location, std::initializer_list<const char*> allowed) const;
    const Json* Find(const Json& object, const char* key) const;
    const Json& Require(const Json& object, const std::string& location, const char* key) const;

    float Number(const Json& value, const std::string& location) const;
    float NumberOr(const Json& object, const std::string& location, const char* key, float fallback) const;
    int32_t Integer(const Json& value, const std::string& location) const;
    bool Boolean(const Json& value, const std::string& location) const;
    bool BooleanOr(const Json& object, const std::string& location, const char* key, bool fallback) const;
    std::string String(const Json& value, const std::string& location) const;
    std::string StringOr(const Json& object, const std::string& location, const char* key, std::string fallback) const;
    const Json& Array(const Json& value, const std::string& location) const;

    AnimationCurve Curve(const Json& value, const std::string& location) const;
    std::shared_ptr<AnimationClip> Clip(const Json& value, const std::string& location) const;

private:
    std::string _source;
};

std::string Member(const std::string& location, const char* key);
std::string Element(const std::string& location, std::size_t index);
std::string ReadTextFile(const std::filesystem::path& path);

}  // namespace engine::animjson
