#pragma once

#include "foundation/views/View.h"

// The notifications screen: its texts and buttons are screen data. The back key does not close it.
class NotificationsView : public View {};
