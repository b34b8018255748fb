#pragma once

#include "engine/core/Component.h"

// Buttons to the product's social pages, opened with the operating system.
class SocialHandlers : public engine::Component {
public:
    void OpenFacebook();
    void OpenInstagram();
};
