#pragma once

// How well this device runs the game, as the device compatibility check rates it.
enum class DeviceCompatibilityLevel { Unknown = 0, Pass = 1, Warn = 2, Block = 3 };
