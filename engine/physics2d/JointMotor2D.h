#pragma once

namespace engine {

struct JointMotor2D {
    float motorSpeed = 0.0f;       // deg/s of the body relative to the connected body
    float maxMotorTorque = 10000.0f;  // N*m
};

}  // namespace engine
