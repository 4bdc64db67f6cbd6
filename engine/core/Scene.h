#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class Transform;
class World;

// A loaded scene: a name, its index in the build's scene list, and its root objects in order.
// The objects themselves are owned by the world.
class Scene {
public:
    Scene(World& world, std::string name, int32_t buildIndex)
        : _world(&world), _name(std::move(name)), _buildIndex(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int32_t BuildIndex() const { return _buildIndex; }
    World& GetWorld() const { return *_world; }

    std::size_t RootCount() const { return _roots.size(); }
    void GetRootObjects(std::vector<SceneObject*>& out) const;
    // The first object in the scene (depth first) with this name, or null.
    SceneObject* Find(std::string_view name) const;

private:
    friend class World;
    friend class Transform;
    World* _world;
    std::string _name;
    int32_t _buildIndex;
    std::vector<Transform*> _roots;
};

}  // namespace engine
