/*
 * Fits the component's rect to its root canvas with the shared fitting function, measured at the
 * rect's current scale, and declares that step as a callable method.
 */
#include "library/ui/ExpandFullscreen.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/ui/RootCanvasFit.h"

namespace library {

void ExpandFullscreen::Expand() { FitToRootCanvas(*this, _rootWorldCorners, _thisWorldCorners, false); }

void ExpandFullscreen::DeclareFields(engine::Declaration<ExpandFullscreen>& d) {
    d.Method("Expand", &ExpandFullscreen::Expand);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::ExpandFullscreen);
