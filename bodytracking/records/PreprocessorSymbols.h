#pragma once

#ifndef JH_EDITOR_BUILD
#define JH_EDITOR_BUILD 0
#endif

namespace Lumo {

// Build flags of the body-tracking library: those of the shipped Android build, except IsEditor,
// which developer build trees turn on.
struct PreprocessorSymbols {
    bool IsDevelopment = false;
    bool IsIOS = false;
    bool IsAndroid = true;
    bool IsEditor = JH_EDITOR_BUILD != 0;
    bool IsStandaloneOSX = false;
    bool IsStandaloneWindows = false;
    bool IsTrovaLumoEnableInternal = false;

    static PreprocessorSymbols Build() { return {}; }
};

}  // namespace Lumo
