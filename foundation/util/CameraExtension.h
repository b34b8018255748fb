#pragma once

#include "engine/render/Camera.h"

#include <string_view>

// Culling-mask switches by layer name; a name that is not a layer changes nothing.
class CameraExtension {
public:
    static void ShowLayer(engine::Camera& camera, std::string_view layerName) { camera.ShowLayer(layerName); }
    static void HideLayer(engine::Camera& camera, std::string_view layerName) { camera.HideLayer(layerName); }
};
