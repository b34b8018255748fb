/*
 * Answers label queries and edits the list by linear search, with the any and all tests built on
 * HasLabel.
 */
#include "gameruntime/definitions/ObjectLabel.h"

#include <algorithm>

namespace Fizzmoor::Common {

bool ObjectLabel::HasLabel(Key key) const { return std::find(labels.begin(), labels.end(), key) != labels.end(); }

bool ObjectLabel::HasAnyLabel(std::span<const Key> keys) const {
    // An empty key list gives false, as no key matches.
    return std::any_of(keys.begin(), keys.end(), [this](Key key) { return HasLabel(key); });
}

bool ObjectLabel::HasAllLabels(std::span<const Key> keys) const {
    // An empty key list gives true, as no key is missing.
    return std::all_of(keys.begin(), keys.end(), [this](Key key) { return HasLabel(key); });
}

ObjectLabel::Key ObjectLabel::GetLabelAtIndex(int index) const {
    // Tests for negatives before the cast, which would make -1 a huge index.
    if (index < 0 || static_cast<size_t>(index) >= labels.size()) return Key::PlayerOne;
    return labels[static_cast<size_t>(index)];
}

void ObjectLabel::AddLabel(Key key) {
    if (!HasLabel(key)) labels.push_back(key);
}

void ObjectLabel::RemoveLabel(Key key) {
    auto it = std::find(labels.begin(), labels.end(), key);
    if (it != labels.end()) labels.erase(it);
}

}  // namespace Fizzmoor::Common
