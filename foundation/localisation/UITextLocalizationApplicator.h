#pragma once

#include "foundation/localisation/TextLocalizationApplicator.h"

// TextLocalizationApplicator for screen-space UI text: asks the bundles for their UI fonts.
class UITextLocalizationApplicator : public TextLocalizationApplicator {
public:
    UITextLocalizationApplicator() : TextLocalizationApplicator(false) {}
};
