#pragma once

#include "platform/nn/Interpreter.h"

namespace Lumo {

struct InterpreterUtils {
    // One log message: an "intput {i}: {info}" line per input and "output {i}: {info}" per output.
    static void LogIOInfo(const platform::nn::Interpreter& interpreter);
};

}  // namespace Lumo
