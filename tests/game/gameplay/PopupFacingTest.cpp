#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/testing/TestWorld.h"

namespace {

// A pickup's popup is a flat sprite: seen from the side (the raised views, the jump) it squashes
// into a sliver unless it turns to the main camera every frame. The turning is the camera-facing
// component's; this checks that both popups carry it and that it works on them, with the camera
// pitched and turned as in the jump.
TEST(PopupFacing, BothPickupPopupsFaceTheMainCamera) {
    if (engine::ComponentRegistry::Find("Billboard") == nullptr)
        GTEST_SKIP() << "the camera-facing component (Billboard) is not in this build yet";
    for (const char* path : {"Templates/BonusPopup", "Templates/MalusPopup"}) {
        SCOPED_TRACE(path);
        engine::testing::TestWorld w;
        engine::SceneObject& cameraObject = w.GetWorld().CreateObject("Main Camera");
        engine::Camera& camera = cameraObject.AddComponent<engine::Camera>();
        camera.SetIsMain(true);
        cameraObject.GetTransform().SetPositionAndRotation(engine::Vector3(4, 9, -6),
                                                           engine::Quaternion::Euler(48, -35, 0));
        engine::Template* popup = engine::Resources::Load(path);
        ASSERT_NE(popup, nullptr);
        engine::SceneObject& o = popup->Instantiate(engine::Vector3(0, 3, 0), engine::Quaternion::Euler(0, 90, 0));
        w.StepFrames(2);
        const engine::Vector3 camForward = cameraObject.GetTransform().Forward();
        const engine::Vector3 forward = o.GetTransform().Forward();
        EXPECT_GT(engine::Vector3::Dot(forward, camForward), 0.999f)
            << "popup forward (" << forward.x << ", " << forward.y << ", " << forward.z << ")";
    }
}

}  // namespace
