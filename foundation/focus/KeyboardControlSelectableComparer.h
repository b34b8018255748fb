#pragma once

#include "foundation/focus/KeyboardControlSelectable.h"

// Orders records by sort order alone: records with equal orders compare equal.
class KeyboardControlSelectableComparer {
public:
    // Negative, zero or positive as x sorts before, with or after y.
    int Compare(const KeyboardControlSelectable& x, const KeyboardControlSelectable& y) const {
        return x.sortOrder < y.sortOrder ? -1 : (x.sortOrder > y.sortOrder ? 1 : 0);
    }
    // Strict weak order for the standard algorithms.
    bool operator()(const KeyboardControlSelectable& x, const KeyboardControlSelectable& y) const {
        return Compare(x, y) < 0;
    }
};
