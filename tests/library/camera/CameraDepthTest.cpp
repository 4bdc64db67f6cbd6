/*
 * Checks that a camera's depth texture flags are set from the scene data on loading, and that the
 * component reads them back from the camera.
 */
#include "library/camera/CameraDepth.h"

#include <gtest/gtest.h>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Camera.h"
#include "engine/testing/TestWorld.h"

using engine::testing::TestWorld;
using library::CameraDepth;

TEST(CameraDepthTest, TheStoredFlagsReachTheCameraAtCreationAndTheModeReadsTheCamera) {
    TestWorld w;
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Eye", "components": [
        {"type": "Camera"}, {"type": "CameraDepth", "fields": {"_depthTextureMode": 2}}]}]})",
                                  "eye.json");
    engine::SceneObject& eye = *w.GetWorld().FindObject("Eye");
    auto* camera = eye.GetComponent<engine::Camera>();
    auto* depth = eye.GetComponent<CameraDepth>();
    // No frame has been run yet, so the flags have to be applied while the scene loads.
    EXPECT_EQ(camera->GetDepthTextureMode(), engine::DepthTextureDepthNormals);

    depth->SetMode(engine::DepthTextureDepth | engine::DepthTextureMotionVectors);
    // The two flags are combined bit by bit, giving 5, and replace the stored 2 instead of being
    // added to it.
    EXPECT_EQ(camera->GetDepthTextureMode(), 5);
    EXPECT_EQ(depth->Mode(), 5);
    // Someone else changing the camera is what the mode reads.
    camera->SetDepthTextureMode(engine::DepthTextureNone);
    EXPECT_EQ(depth->Mode(), 0);
}
