/*
 * Holds per-element size overrides that LayoutUtility reads while the component is enabled. Zero
 * counts as a set value, so a minimum of 0 replaces the one a layout group would calculate. The
 * setters only store their value, which takes effect the next time sizes are read.
 */
#pragma once

#include "engine/core/Component.h"

namespace engine::ui {

// Overrides the sizes layout groups and fitters read for its element. A negative value means
// "not set": the element's content decides.
class LayoutElement final : public Component {
public:
    bool ignoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool value) { ignoreLayout_ = value; }
    float minWidth() const { return minWidth_; }
    void SetMinWidth(float value) { minWidth_ = value; }
    float minHeight() const { return minHeight_; }
    void SetMinHeight(float value) { minHeight_ = value; }
    float preferredWidth() const { return preferredWidth_; }
    void SetPreferredWidth(float value) { preferredWidth_ = value; }
    float preferredHeight() const { return preferredHeight_; }
    void SetPreferredHeight(float value) { preferredHeight_ = value; }
    float flexibleWidth() const { return flexibleWidth_; }
    void SetFlexibleWidth(float value) { flexibleWidth_ = value; }
    float flexibleHeight() const { return flexibleHeight_; }
    void SetFlexibleHeight(float value) { flexibleHeight_ = value; }

private:
    bool ignoreLayout_ = false;
    float minWidth_ = -1.0f;
    float minHeight_ = -1.0f;
    // A preferred size below the element's minimum is raised to that minimum when read.
    float preferredWidth_ = -1.0f;
    float preferredHeight_ = -1.0f;
    // Left negative, a flexible size reads as 0, as content supplies none.
    float flexibleWidth_ = -1.0f;
    float flexibleHeight_ = -1.0f;
};

}  // namespace engine::ui
