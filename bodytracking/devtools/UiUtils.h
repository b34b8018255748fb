#pragma once

namespace Lumo {

class UiUtils {
public:
    // The UI's selected object carries a text input field: keys are typing then.
    static bool IsEnteringText();
};

}  // namespace Lumo
