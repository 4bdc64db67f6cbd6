/*
 * Turns described values into JSON text and back through the json functions, with object
 * references written as instance ids. A read parses the text, then fills the value in place under
 * a context that skips undeclared members and looks ids up among the objects and components of the
 * current world. Errors carry the source name, or <json text> when none is given.
 */
#include "engine/serialization/JsonSerializer.h"

#include "engine/core/World.h"
#include "engine/serialization/JsonValues.h"

namespace engine {

namespace {

// References in saved text are instance ids: they mean something only while the same objects
// live, which is all the serializer promises for them.
class InstanceIds final : public json::ReferenceSource {
public:
    Object* Resolve(const json::Json& value, json::ReadContext& ctx) override {
        auto id = value.is_object() ? value.find("instanceId") : value.end();
        if (!value.is_object() || id == value.end() || !id->is_number_integer())
            json::Fail(ctx,
                       "expected null or {\"instanceId\": number} for a reference, found " + json::Describe(value));
        const int64_t wanted = id->get<int64_t>();
        // Without a current world no id can match, so the read fails below just as it does for an
        // unknown id.
        if (World::HasCurrent()) {
            World& world = World::Current();
            for (std::size_t i = 0; i < world.ObjectCount(); ++i) {
                SceneObject& o = world.ObjectAt(i);
                if (o.InstanceId() == wanted) return &o;
                for (std::size_t k = 0; k < o.ComponentCount(); ++k)
                    if (o.ComponentAt(k).InstanceId() == wanted && o.ComponentAt(k).IsAlive()) return &o.ComponentAt(k);
            }
        }
        json::Fail(ctx, "no live object has the instance id " + std::to_string(wanted));
    }
};

}  // namespace

std::string JsonSerializer::ToJson(const ValueType& type, const void* value, bool pretty) {
    const json::Json j = json::Write(type, value, json::ReferenceForm::InstanceId);
    return pretty ? j.dump(2) : j.dump();
}

void JsonSerializer::FromJsonOverwrite(std::string_view text, const ValueType& type, void* value,
                                       std::string_view source) {
    const std::string name = source.empty() ? std::string("<json text>") : std::string(source);
    const json::Json j = json::Parse(text, name);
    InstanceIds ids;
    json::ReadContext ctx;
    ctx.source = name;
    ctx.strictFields = false;
    ctx.references = &ids;
    // Checked here because Read also accepts a list or a text for some structs, such as [1, 2, 3]
    // for one of three fields with an array form.
    if (type.kind == ValueKind::Struct && !j.is_object())
        json::Fail(ctx, "expected an object of " + type.name + ", found " + json::Describe(j));
    json::Read(type, value, j, ctx);
}

}  // namespace engine
