#pragma once

// Operations of the settings screen that other screens call.
class SettingsUtils {
public:
    // Opens the system's settings page for this app: on the desktop, its settings application
    // where it has one (GNOME's), otherwise nothing beyond a log line. Never throws.
    static void OpenSettingsApp();
};
