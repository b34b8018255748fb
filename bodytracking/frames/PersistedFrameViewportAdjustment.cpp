/*
 * Loads and saves a framing as three floats in a preference store. Setting or adjusting the value
 * passes through the base class's clamp to OnValueSet, which writes it out, while Reload goes
 * through InitValue and so writes nothing.
 */
#include "bodytracking/frames/PersistedFrameViewportAdjustment.h"

#include "bodytracking/records/DeviceUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/PreferenceStore.h"

#include <exception>
#include <string>

namespace Lumo {

PersistedFrameViewportAdjustment::PersistedFrameViewportAdjustment(engine::PreferenceStore* store) : store_(store) {}

engine::PreferenceStore& PersistedFrameViewportAdjustment::store() {
    return store_ ? *store_ : engine::PreferenceStore::Shared();
}

void PersistedFrameViewportAdjustment::Reload() {
    const glm::vec3 d = GetDeviceDefault();
    engine::PreferenceStore& prefs = store();
    // InitValue rather than SetValue: loading must not store the device default as though it had
    // been chosen.
    InitValue({prefs.GetFloat(kKeyX, d.x), prefs.GetFloat(kKeyY, d.y), prefs.GetFloat(kKeyZ, d.z)});
}

void PersistedFrameViewportAdjustment::ResetValue() {
    try {
        engine::PreferenceStore& prefs = store();
        prefs.DeleteKey(kKeyX);
        prefs.DeleteKey(kKeyY);
        prefs.DeleteKey(kKeyZ);
    } catch (const std::exception& e) {
        engine::LogError(std::string("PersistedFrameViewportAdjustment: cannot delete the stored viewport: ") + e.what());
    }
    // Runs even after a failed delete, so the value then comes from whatever keys remain.
    Reload();
}

void PersistedFrameViewportAdjustment::OnValueSet() { SaveValue(value); }

void PersistedFrameViewportAdjustment::SaveValue(glm::vec3 v) {
    try {
        engine::PreferenceStore& prefs = store();
        prefs.SetFloat(kKeyX, v.x);
        prefs.SetFloat(kKeyY, v.y);
        prefs.SetFloat(kKeyZ, v.z);
        prefs.Save();
    } catch (const std::exception& e) {
        engine::LogError(std::string("PersistedFrameViewportAdjustment: cannot save the viewport: ") + e.what());
    }
}

glm::vec3 PersistedFrameViewportAdjustment::GetDeviceDefault() {
    const DeviceModel model = DeviceUtils::GetLumoDeviceModel();
    // These models start zoomed in: z = 1.4 leaves room to pan by about 0.143 each way, while z =
    // 1 leaves none.
    if (model == DeviceModel::TrovaBoxC || model == DeviceModel::PartnerBoxD) return {0.0f, 0.0f, 1.4f};
    return {0.0f, 0.0f, 1.0f};
}

}  // namespace Lumo
