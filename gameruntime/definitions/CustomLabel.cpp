/*
 * Searches and edits a list of labels in place, keeping the order in which they were added.
 */
#include "gameruntime/definitions/CustomLabel.h"

#include <algorithm>

namespace Fizzmoor::Common {

bool CustomLabel::HasLabel(Key key) const { return std::find(labels.begin(), labels.end(), key) != labels.end(); }

CustomLabel::Key CustomLabel::GetLabelAtIndex(int index) const {
    // Negative values are caught before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= labels.size()) return Key::Player1;
    return labels[static_cast<size_t>(index)];
}

void CustomLabel::AddLabel(Key key) {
    if (!HasLabel(key)) labels.push_back(key);
}

void CustomLabel::RemoveLabel(Key key) {
    auto it = std::find(labels.begin(), labels.end(), key);
    if (it != labels.end()) labels.erase(it);
}

}  // namespace Fizzmoor::Common
