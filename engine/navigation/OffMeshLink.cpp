/*
 * Keeps one link in the navigation world matching the component's fields. Each setter stores its
 * value and calls UpdatePositions, which removes the laid link and adds a new one if the component
 * is active and both ends exist. A laid link is not edited in place, so even a change of area
 * replaces it.
 */
#include "engine/navigation/OffMeshLink.h"

#include <cmath>

#include "engine/base/Errors.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

void OffMeshLink::SetStartTransform(Transform* t) {
    _startTransform = t;
    UpdatePositions();
}
void OffMeshLink::SetEndTransform(Transform* t) {
    _endTransform = t;
    UpdatePositions();
}
void OffMeshLink::SetBiDirectional(bool value) {
    _biDirectional = value;
    UpdatePositions();
}
void OffMeshLink::SetWidth(float width) {
    // Written as a negation so that NaN is refused as well.
    if (!(width >= 0.0f) || !std::isfinite(width))
        throw ArgumentOutOfRangeError("An off-mesh link's width must be finite and not negative.");
    _width = width;
    UpdatePositions();
}
void OffMeshLink::SetArea(int32_t area) {
    // AreaFlag keeps the low four bits of an area, so area 16 would share its flag with area 0.
    if (area < 0 || area >= 16) throw ArgumentOutOfRangeError("An off-mesh link's area must be 0 to 15.");
    _area = area;
    UpdatePositions();
}
void OffMeshLink::SetAgentTypeID(int32_t id) {
    _agentTypeID = id;
    UpdatePositions();
}

void OffMeshLink::UpdatePositions() {
    // Removal comes before the early return, so clearing an end also takes the link away.
    if (_instance.Valid()) _instance.Remove();
    _instance = {};
    const Transform* s = _startTransform.Get();
    const Transform* e = _endTransform.Get();
    if (!IsActiveAndEnabled() || s == nullptr || e == nullptr) return;
    NavMeshLinkData data;
    data.startPosition = s->Position();
    data.endPosition = e->Position();
    data.width = _width;
    data.bidirectional = _biDirectional;
    data.area = _area;
    data.agentTypeID = _agentTypeID;
    _instance = NavMesh::AddLink(data);
}

void OffMeshLink::OnEnable() { UpdatePositions(); }

void OffMeshLink::OnDisable() {
    // Removes the link directly, whatever IsActiveAndEnabled reports during this call.
    if (_instance.Valid()) _instance.Remove();
    _instance = {};
}

void OffMeshLink::DeclareFields(Declaration<OffMeshLink>& d) {
    // The instance is left out, since it is laid anew on enabling.
    d.Field("_startTransform", &OffMeshLink::_startTransform)
        .Field("_endTransform", &OffMeshLink::_endTransform)
        .Field("_biDirectional", &OffMeshLink::_biDirectional)
        .Field("_width", &OffMeshLink::_width)
        .Field("_area", &OffMeshLink::_area)
        .Field("_agentTypeID", &OffMeshLink::_agentTypeID);
}

GR_REGISTER_COMPONENT(OffMeshLink);

Transform* OffMeshLink::StartTransform() const { return _startTransform.Get(); }
Transform* OffMeshLink::EndTransform() const { return _endTransform.Get(); }

}  // namespace engine
