/*
 * Checks how a billboard turns itself in each of its modes, when it picks its camera and when it
 * stops. BillboardRig loads a sign under a turned parent and can add the main camera at once or
 * later; a test then steps the world and compares the sign's world forward with the camera's.
 * Facing the camera here means sharing its view direction, not pointing at its position.
 */
#include "library/camera/Billboard.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/components/Camera.h"
#include "engine/testing/TestWorld.h"

using engine::Quaternion;
using engine::Vector3;
using engine::testing::TestWorld;
using library::Billboard;

namespace {

// Compares with a tolerance because the vectors come out of quaternion arithmetic; the label names
// the axis that is off.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << "x";
    EXPECT_NEAR(a.y, b.y, 1e-4f) << "y";
    EXPECT_NEAR(a.z, b.z, 1e-4f) << "z";
}

// A billboard of the given mode under a parent, and a main camera pitched down 45 and turned by
// 30 about the vertical, made or not.
struct BillboardRig {
    TestWorld w;
    engine::SceneObject* parent = nullptr;
    Billboard* billboard = nullptr;
    engine::Camera* camera = nullptr;

    // The parent is turned by 90 degrees so that local and world rotation differ: a facing written
    // as a local rotation would come out wrong. No frame is run here, so the caller has to step
    // before the sign reacts.
    explicit BillboardRig(const std::string& mode, bool withCamera = true, bool isStatic = false) {
        engine::SceneLoader::LoadText(std::string(R"({"version": 1, "objects": [
              {"name": "Parent", "transform": {"rotation": [0, 90, 0]}, "children": [
                {"name": "Sign", "static": )") +
                                          (isStatic ? "true" : "false") +
                                          R"(, "components": [{"type": "Billboard", "fields": {"_mode": ")" + mode +
                                          R"("}}]}]}]})",
                                      "billboard.json");
        parent = w.GetWorld().FindObject("Parent");
        billboard = w.GetWorld().FindObject("Sign")->GetComponent<Billboard>();
        if (withCamera) AddCamera();
    }
    void AddCamera() {
        engine::SceneObject& o = w.Create("Camera");
        o.GetTransform().SetRotation(Quaternion::Euler(Vector3(45, 30, 0)));
        camera = &o.AddComponent<engine::Camera>();
        camera->SetIsMain(true);
    }
    Vector3 Forward() const { return billboard->GetTransform().Forward(); }
};

}  // namespace

TEST(BillboardTest, EachModeFacesTheCameraItsOwnWay) {
    const Vector3 cameraForward = Quaternion::Euler(Vector3(45, 30, 0)) * Vector3::Forward();
    // At a pitch of 45 only cos 45, about 0.707, of the forward vector's length is horizontal, so
    // it has to be normalized again once y is dropped.
    const Vector3 flat = Vector3(cameraForward.x, 0, cameraForward.z).Normalized();
    const struct {
        const char* mode;
        Vector3 facing;
    } cases[] = {
        {"Default", cameraForward},
        {"Vertical", flat},                                                     // upright: only the yaw of the camera
        {"Static", Quaternion::Euler(Vector3(0, 90, 0)) * Vector3::Forward()},  // as placed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        BillboardRig rig(c.mode);
        rig.w.Step();
        ExpectNear(rig.Forward(), c.facing);
        if (std::string(c.mode) == "Vertical") ExpectNear(rig.billboard->GetTransform().Up(), Vector3::Up());
    }
}

TEST(BillboardTest, WaitsForAMainCameraThenAlignsAtOnceAndKeepsTheFirstOne) {
    BillboardRig rig("Default", false);
    const Vector3 before = rig.Forward();
    rig.w.StepFrames(3);
    ExpectNear(rig.Forward(), before);

    rig.AddCamera();
    rig.w.Step();
    ExpectNear(rig.Forward(), rig.camera->GetTransform().Forward());

    // A new main camera is not followed; the first one's turns are.
    rig.camera->SetIsMain(false);
    engine::SceneObject& other = rig.w.Create("Other");
    other.GetTransform().SetRotation(Quaternion::Euler(Vector3(0, -60, 0)));
    other.AddComponent<engine::Camera>().SetIsMain(true);
    // The two cameras end up with yaws of 120 and -60, half a turn apart, so following the wrong
    // one cannot go unnoticed.
    rig.camera->GetTransform().SetRotation(Quaternion::Euler(Vector3(10, 120, 0)));
    rig.w.Step();
    ExpectNear(rig.Forward(), rig.camera->GetTransform().Forward());
}

TEST(BillboardTest, AStaticBillboardHoldsItsWorldFacingWhileItsParentTurns) {
    BillboardRig rig("Static");
    rig.w.Step();
    const Vector3 first = rig.Forward();
    // The sign inherits this turn, so holding its world facing means correcting its local rotation
    // after the parent has moved.
    rig.parent->GetTransform().SetRotation(Quaternion::Euler(Vector3(0, 200, 15)));
    rig.w.Step();
    ExpectNear(rig.Forward(), first);
}

TEST(BillboardTest, OnStaticSceneryItAlignsOnceAndThenStops) {
    BillboardRig rig("Default", true, true);
    // The owner is taken before the first frame because the billboard removes its own component in
    // that frame. After it, rig.billboard and rig.Forward() must not be used, which is why the
    // checks below go through the sign.
    engine::SceneObject& sign = rig.billboard->Owner();
    rig.w.Step();
    ExpectNear(sign.GetTransform().Forward(), rig.camera->GetTransform().Forward());
    EXPECT_EQ(sign.GetComponent<Billboard>(), nullptr);

    const Vector3 aligned = sign.GetTransform().Forward();
    rig.camera->GetTransform().SetRotation(Quaternion::Euler(Vector3(0, -90, 0)));
    rig.w.Step();
    ExpectNear(sign.GetTransform().Forward(), aligned);
}
