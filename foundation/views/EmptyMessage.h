#pragma once

// The message of channels that carry only "it happened" (a view became visible, a button was tapped).
struct EmptyMessage {
    bool operator==(const EmptyMessage&) const = default;
};
