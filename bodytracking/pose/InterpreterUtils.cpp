/*
 * Gathers the descriptions of an interpreter's inputs and outputs into one string, so that they
 * reach the log as a single message.
 */
#include "bodytracking/pose/InterpreterUtils.h"

#include <string>

#include <fmt/format.h>

#include "engine/base/Log.h"

namespace Lumo {

void InterpreterUtils::LogIOInfo(const platform::nn::Interpreter& interpreter) {
    std::string text;
    for (int i = 0; i < interpreter.GetInputTensorCount(); ++i)
        text += fmt::format("intput {}: {}\n", i, interpreter.GetInputTensorInfo(i).ToString());
    for (int i = 0; i < interpreter.GetOutputTensorCount(); ++i)
        text += fmt::format("output {}: {}\n", i, interpreter.GetOutputTensorInfo(i).ToString());
    // Drops the last newline; pop_back on an empty string is undefined.
    if (!text.empty()) text.pop_back();
    engine::LogInfo(text);
}

}  // namespace Lumo
