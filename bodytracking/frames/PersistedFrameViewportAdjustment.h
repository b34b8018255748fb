#pragma once

#include "bodytracking/frames/FrameViewportAdjustment.h"

namespace engine {
class PreferenceStore;
}

namespace Lumo {

// An adjustment kept in the preference store under "team.trova.lumo.frameViewportAdjustment"
// ".x", ".y" and ".z", so the framing chosen on a device is kept across runs. Starts at (0, 0, 1)
// until Reload. Main thread.
class PersistedFrameViewportAdjustment : public FrameViewportAdjustment {
public:
    static constexpr const char* kKeyPrefix = "team.trova.lumo.frameViewportAdjustment";
    static constexpr const char* kKeyX = "team.trova.lumo.frameViewportAdjustment.x";
    static constexpr const char* kKeyY = "team.trova.lumo.frameViewportAdjustment.y";
    static constexpr const char* kKeyZ = "team.trova.lumo.frameViewportAdjustment.z";

    // `store` null: the app's store (engine::PreferenceStore::Shared()). The store must outlive it.
    explicit PersistedFrameViewportAdjustment(engine::PreferenceStore* store = nullptr);

    // The three stored floats, each falling back to its part of GetDeviceDefault(); clamped.
    void Reload();
    // Deletes the three keys, then Reload (nothing is written back).
    void ResetValue() override;
    // SaveValue(value).
    void OnValueSet() override;
    // Writes the three floats; the store makes every write durable at once. A failed write is
    // logged; the value in memory stays.
    void SaveValue(glm::vec3 v);
    // (0, 0, 1.4) on TrovaBoxC and PartnerBoxD, else (0, 0, 1).
    static glm::vec3 GetDeviceDefault();

private:
    engine::PreferenceStore& store();
    engine::PreferenceStore* store_;
};

}  // namespace Lumo
