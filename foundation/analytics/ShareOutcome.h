#pragma once

#include "platform/sharing/ShareOutcome.h"
