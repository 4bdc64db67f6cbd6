#pragma once

#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestWorld.h"

namespace animtest {

// The test controller: one of every mechanism the game's characters use.
//  - Idle (x 0, loops 1 s) -> Run when IsMoving, cross-fade 0.25 s; Idle -> Wave at exit time 0.5
//    when Ready (Idle's clip loops, so the exit time comes round every loop).
//  - Run: a blend by LimpingLegs of RunClip (x 1, y rising 0..1 over 1 s, events) at 0 and
//    LimpClip (x 3) at 2; its speed is multiplied by MoveSpeed.
//  - Run -> WallPunch on the trigger Hit (no fade); WallPunch (0.5 s, does not loop) -> Run at
//    exit time 1; Run -> Idle when IsMoving goes false.
//  - Any state -> Win on the trigger Win; Win -> Idle when Count equals 3, or when Score > 0.5.
//  - Layer "Arms" (weight 0.5) moves Body/Arm up to y 2.
inline const char* ControllerJson = R"({
  "name": "TestCharacter",
  "parameters": [
    {"name": "IsMoving", "type": "bool"},
    {"name": "Ready", "type": "bool"},
    {"name": "MoveSpeed", "type": "float", "default": 1},
    {"name": "LimpingLegs", "type": "float"},
    {"name": "Score", "type": "float"},
    {"name": "Count", "type": "int"},
    {"name": "Hit", "type": "trigger"},
    {"name": "Win", "type": "trigger"}
  ],
  "clips": [
    {"name": "IdleClip", "loop": true, "length": 1,
     "curves": [{"path": "Body", "property": "localPosition", "x": [[0, 0]]}]},
    {"name": "RunClip", "loop": true,
     "curves": [{"path": "Body", "property": "localPosition", "x": [[0, 1], [1, 1]], "y": [[0, 0], [1, 1]]}],
     "events": [
       {"time": 0.25, "function": "TakeInt", "int": 7},
       {"time": 0.5, "function": "TakeFloat", "float": 0.25},
       {"time": 0.5, "function": "TakeString", "string": "left"},
       {"time": 0.75, "function": "TakeObject", "object": "Body/Arm"},
       {"time": 0.75, "function": "TakeNothing"}
     ]},
    {"name": "LimpClip", "loop": true, "length": 1,
     "curves": [{"path": "Body", "property": "localPosition", "x": [[0, 3]]}]},
    {"name": "Punch", "length": 0.5,
     "curves": [{"path": "Body", "property": "localRotation", "y": [[0, 0], [0.5, 90]]}]},
    {"name": "WinClip", "length": 1,
     "curves": [{"path": "Body", "property": "localScale", "x": [[0, 2]], "y": [[0, 2]], "z": [[0, 2]]}]},
    {"name": "WaveClip", "loop": true, "length": 1,
     "curves": [{"path": "Body", "property": "localPosition", "z": [[0, 5]]}]},
    {"name": "ArmsUp", "loop": true, "length": 1,
     "curves": [{"path": "Body/Arm", "property": "localPosition", "y": [[0, 2]]}]}
  ],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [
       {"name": "Idle", "clip": "IdleClip",
        "transitions": [
          {"to": "Run", "conditions": [{"parameter": "IsMoving", "mode": "if"}], "duration": 0.25},
          {"to": "Wave", "exitTime": 0.5, "conditions": [{"parameter": "Ready", "mode": "if"}]}
        ]},
       {"name": "Run", "speedParameter": "MoveSpeed",
        "blend": {"parameter": "LimpingLegs", "motions": [{"clip": "RunClip", "threshold": 0}, {"clip": "LimpClip", "threshold": 2}]},
        "transitions": [
          {"to": "WallPunch", "conditions": [{"parameter": "Hit", "mode": "if"}]},
          {"to": "Idle", "conditions": [{"parameter": "IsMoving", "mode": "ifNot"}]}
        ]},
       {"name": "WallPunch", "clip": "Punch",
        "transitions": [{"to": "Run", "exitTime": 1}]},
       {"name": "Win", "clip": "WinClip",
        "transitions": [
          {"to": "Idle", "conditions": [{"parameter": "Count", "mode": "equals", "threshold": 3}]},
          {"to": "Idle", "conditions": [{"parameter": "Score", "mode": "greater", "threshold": 0.5}]}
        ]},
       {"name": "Wave", "clip": "WaveClip"}
     ],
     "anyState": [{"to": "Win", "conditions": [{"parameter": "Win", "mode": "if"}]}]},
    {"name": "Arms", "weight": 0.5,
     "states": [{"name": "Up", "clip": "ArmsUp"}]}
  ]
})";

// A character: "Character" with the animator, "Body" below it and "Arm" below that.
struct Character {
    engine::SceneObject* root = nullptr;
    engine::Transform* body = nullptr;
    engine::Transform* arm = nullptr;
    engine::Animator* animator = nullptr;
};

inline Character MakeCharacter(engine::testing::TestWorld& world,
                               std::shared_ptr<const engine::AnimatorController> controller,
                               std::string name = "Character") {
    Character c;
    c.root = &world.Create(std::move(name));
    c.body = &world.Create("Body", &c.root->GetTransform()).GetTransform();
    c.arm = &world.Create("Arm", c.body).GetTransform();
    c.animator = &c.root->AddComponent<engine::Animator>();
    c.animator->SetController(std::move(controller));
    return c;
}

}  // namespace animtest
