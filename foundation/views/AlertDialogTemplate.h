#pragma once

#include "engine/core/Prefab.h"

// The scene data of the alert dialog: a full-screen canvas that dims what lies below, a centred
// panel with the title, the content, an e-mail input field and two buttons whose clicks are wired
// to the dialog's taps. The wide form is the permission alerts' template.
class AlertDialogTemplate {
public:
    static engine::Prefab Make(bool wide);
};
