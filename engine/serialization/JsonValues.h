#pragma once

// Reading and writing declared values as JSON. This is the one header that includes the JSON
// library: engine modules that read JSON files of their own (mixers, render assets, animation
// clips) and the game's run reports go through it, and public headers expose the engine's own
// types instead.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Object;
class TypeDescription;
struct ValueType;

namespace json {

// Members keep the order they were written in, so written objects list fields in declaration
// order.
using Json = nlohmann::ordered_json;
// For files whose member order means nothing; lookups by key are faster.
using UnorderedJson = nlohmann::json;

// Where in a document a value sits, as a JSON pointer ("/objects/3/components/0/fields/_speed").
// Keys are views into the document, which outlives every path into it.
class Path {
public:
    void Push(std::string_view key) { _segments.push_back({key, 0, false}); }
    void Push(std::size_t index) { _segments.push_back({{}, index, true}); }
    void Pop() { _segments.pop_back(); }
    std::string Pointer() const;

private:
    struct Segment {
        std::string_view key;
        std::size_t index;
        bool isIndex;
    };
    std::vector<Segment> _segments;
};

class ReferenceSource;

struct ReadContext {
    std::string source;  // the file (or "<text>")
    Path path;
    bool strictFields = true;  // an unknown member is an error (files) or ignored (saved state)
    ReferenceSource* references = nullptr;
};

class PathScope {
public:
    PathScope(ReadContext& ctx, std::string_view key) : _path(ctx.path) { _path.Push(key); }
    PathScope(ReadContext& ctx, std::size_t index) : _path(ctx.path) { _path.Push(index); }
    ~PathScope() { _path.Pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    Path& _path;
};

// What reference values in a document stand for: ids inside a scene or template file.
class ReferenceSource {
public:
    virtual ~ReferenceSource() = default;
    // The object a (non-null) reference value names, before it is fitted to the field's class.
    // Reports a value that names nothing through Fail.
    virtual Object* Resolve(const Json& value, ReadContext& ctx) = 0;
    // Checks an asset path where it is read, so a missing asset is reported at its place.
    virtual void CheckAsset(const std::string& /*path*/, const std::type_info& /*type*/, ReadContext& /*ctx*/) {}
};

// Throws a ParseError naming the source, the current path and the problem.
[[noreturn]] void Fail(const ReadContext& ctx, const std::string& problem);
// "the string \"abc\"", "the number 3", "a list of 2 values" for messages.
std::string Describe(const Json& value);
// "SceneObject 'Door'", "PlayerInput on 'Runner'".
std::string DescribeObject(const Object* object);

// Overwrites a value from JSON: for objects only the members present; lists take the length of
// the JSON list.
void Read(const ValueType& type, void* value, const Json& json, ReadContext& ctx);
void ReadFields(const TypeDescription& description, void* object, const Json& json, ReadContext& ctx);

enum class ReferenceForm {
    InstanceId,  // {"instanceId": 12}: what the saved-state serializer writes
    Readable,    // "SceneObject 'Door' #12": debug dumps
};
Json Write(const ValueType& type, const void* value, ReferenceForm refs);
Json WriteFields(const TypeDescription& description, const void* object, ReferenceForm refs);
// Non-finite numbers as the strings the reader accepts.
Json WriteNumber(double value, bool single);

// Lists and objects may nest this deep in any file the engine reads. The library's own copy and
// compare recurse, so a deeper value (a 100,000-deep stored state, say) would overflow the stack
// long after it parsed; real files nest a few dozen levels.
constexpr std::size_t MaxDepth = 256;

// Refuses, before the library sees it, text it would accept but cannot hold safely: nesting past
// MaxDepth and numbers too big for a double. The ParseError names the source, the line and column,
// and the limit.
void CheckLimits(std::string_view text, const std::string& source);
// "line L, column C" of a byte offset, for messages.
std::string LineAndColumn(std::string_view text, std::size_t offset);

// Parses text after CheckLimits; any failure becomes a ParseError with the line and column.
Json Parse(std::string_view text, const std::string& source);
UnorderedJson ParseUnordered(std::string_view text, const std::string& source);
// No text file the engine reads comes near this; a bigger one (or a device, or a pipe) is refused
// rather than read into memory.
constexpr std::size_t MaxTextFileBytes = 64u << 20;

// The whole file; a file that cannot be read, is not a regular file or is over MaxTextFileBytes
// is a ParseError naming it.
std::string ReadTextFile(const std::filesystem::path& file);

}  // namespace json
}  // namespace engine
