/*
 * Turns a share outcome into constant text; a value outside the enumerators also yields "Unknown",
 * so the result is never null.
 */
#pragma once

// What the system share sheet reported.
enum class ShareOutcome { Unknown = 0, Shared = 1, NotShared = 2 };

inline const char* ToString(ShareOutcome outcome) {
    switch (outcome) {
        case ShareOutcome::Shared: return "Shared";
        case ShareOutcome::NotShared: return "NotShared";
        case ShareOutcome::Unknown: break;
    }
    return "Unknown";
}
