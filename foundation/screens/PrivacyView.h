#pragma once

#include "foundation/screens/PrivacyViewModel.h"
#include "foundation/views/View.h"

#include <memory>

// A privacy notice with a Next button. The back key does not close it.
class PrivacyView : public View {
public:
    std::shared_ptr<PrivacyViewModel> model;

    void OnTapNext() {
        if (model) model->onTapNext.Publish({});
    }
};
