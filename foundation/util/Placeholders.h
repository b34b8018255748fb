#pragma once

#include "engine/core/Component.h"

// Components and bindings of other platforms; no fields and no behaviour in this build.
class NotificationManager : public engine::Component {};
class RevelboxNativeBindings : public engine::Component {};
class IOSNativeBindings {};
