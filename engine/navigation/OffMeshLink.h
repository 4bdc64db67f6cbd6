#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/navigation/NavMesh.h"

namespace engine {

class Transform;
template <class T>
class Declaration;

// An off-mesh link between two transforms of the scene, there while the component runs and both
// ends are set. The ends are read when it starts running (and by UpdatePositions): the link does
// not follow transforms that move.
class OffMeshLink final : public Component {
public:
    static void DeclareFields(Declaration<OffMeshLink>& d);

    Transform* StartTransform() const;
    void SetStartTransform(Transform* t);
    Transform* EndTransform() const;
    void SetEndTransform(Transform* t);
    bool BiDirectional() const { return _biDirectional; }
    void SetBiDirectional(bool value);
    float Width() const { return _width; }
    void SetWidth(float width);
    int32_t Area() const { return _area; }
    void SetArea(int32_t area);
    // -1: every agent type.
    int32_t AgentTypeID() const { return _agentTypeID; }
    void SetAgentTypeID(int32_t id);

    // Whether the link is laid in the world now.
    bool IsLaid() const { return _instance.Valid(); }
    // Lays the link anew between where the two ends stand now.
    void UpdatePositions();

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Transform> _startTransform;
    Ref<Transform> _endTransform;
    bool _biDirectional = true;
    float _width = 0.0f;
    int32_t _area = 0;
    int32_t _agentTypeID = -1;
    NavMeshLinkInstance _instance;
};

}  // namespace engine
