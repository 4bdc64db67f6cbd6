/*
 * Tells the engine which fields, properties and methods of the test components content files may
 * use, and registers the classes under the names that files write as a type. It also holds the
 * journal that the creation hooks append to and the loader for the test asset type, which a test
 * has to register itself before it loads a scene that refers to a Sound.
 */
#include "ContentTestTypes.h"

#include <fstream>
#include <sstream>

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"

namespace contenttest {

// One list serves the whole process, so lines from an earlier test stay until somebody clears it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void Range::DeclareFields(engine::Declaration<Range>& d) { d.Field("Min", &Range::Min).Field("Max", &Range::Max); }

// The level goes through its setter, which lets tests count the calls in levelSets. The order of
// the methods shows in the error for an unknown method, which lists Hit, AddHits, Say.
void Spinner::DeclareFields(engine::Declaration<Spinner>& d) {
    d.Field("speed", &Spinner::speed)
        .Property("level", &Spinner::Level, &Spinner::SetLevel)
        .Method("Hit", &Spinner::Hit)
        .Method("AddHits", &Spinner::AddHits)
        .Method("Say", &Spinner::Say);
}

// The two fields filled in by OnCreate are left out, so a file cannot set them.
void Pickup::DeclareFields(engine::Declaration<Pickup>& d) {
    d.Field("kind", &Pickup::kind)
        .Field("sides", &Pickup::sides)
        .Field("value", &Pickup::value)
        .Field("small", &Pickup::small)
        .Field("big", &Pickup::big)
        .Field("radius", &Pickup::radius)
        .Field("precise", &Pickup::precise)
        .Field("magnetic", &Pickup::magnetic)
        .Field("label", &Pickup::label)
        .Field("offset", &Pickup::offset)
        .Field("turn", &Pickup::turn)
        .Field("tint", &Pickup::tint)
        .Field("weights", &Pickup::weights)
        .Field("steps", &Pickup::steps)
        .Field("limit", &Pickup::limit)
        .Field("range", &Pickup::range)
        .Field("ranges", &Pickup::ranges)
        .Field("config", &Pickup::config)
        .Field("curve", &Pickup::curve)
        .Field("glow", &Pickup::glow)
        .Field("anchor", &Pickup::anchor)
        .Field("spinner", &Pickup::spinner)
        .Field("anything", &Pickup::anything)
        .Field("targets", &Pickup::targets)
        .Field("onCollect", &Pickup::onCollect)
        .Field("onValue", &Pickup::onValue)
        .Method("Collect", &Pickup::Collect);
}

// A class with its own declaration has to name its base here to keep the fields of Pickup.
void MagnetPickup::DeclareFields(engine::Declaration<MagnetPickup>& d) {
    d.Base<Pickup>().Field("pull", &MagnetPickup::pull);
}

void Speaker::DeclareFields(engine::Declaration<Speaker>& d) {
    d.Field("clip", &Speaker::clip).Field("prefab", &Speaker::prefab);
}

engine::SceneObject& Panel::CreateObject(std::string name, engine::Transform* parent) {
    // Uses new because make_unique cannot reach the private constructor.
    return engine::World::Current().CreateObject(std::move(name), parent,
                                                 std::unique_ptr<engine::Transform>(new Panel()),
                                                 engine::TypeInfoOf<Panel>());
}

void Panel::DeclareFields(engine::Declaration<Panel>& d) { d.Property("size", &Panel::Size, &Panel::SetSize); }

void RegisterSoundLoader() {
    engine::Resources::RegisterLoader<Sound>(".txt", [](const std::filesystem::path& file, std::string_view path) {
        auto sound = std::make_unique<Sound>(std::string(path));
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        sound->text = text.str();
        return sound;
    });
}

GR_REGISTER_COMPONENT(Spinner);
GR_REGISTER_COMPONENT(Pickup);
GR_REGISTER_COMPONENT(BigPickup);
GR_REGISTER_COMPONENT(MagnetPickup);
GR_REGISTER_COMPONENT(Speaker);
GR_REGISTER_COMPONENT(Panel);

}  // namespace contenttest
