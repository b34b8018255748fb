/*
 * Passes the request straight to the platform's URL opener.
 */
#include "foundation/screens/SettingsUtils.h"

#include "platform/url/UrlOpener.h"

void SettingsUtils::OpenSettingsApp() { platform::UrlOpener::OpenAppSettings(); }
