#pragma once

#include <string>

namespace Utils {

// Random numbers and identifiers from the engine's random generator (main thread).
class RandomUtils {
public:
    static constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

    // Uniform in [mean - delta, mean + delta]; with clipRange a negative lower end is raised to 0.
    static float UniformMeanDelta(float mean, float delta, bool clipRange);
    static float UniformMeanFractionalDelta(float mean, float fraction, bool clipRange);
    static int RandomSign();
    static std::string RandomAlphanumericString(int size);
    static std::string NewParseObjectId(int size) { return RandomAlphanumericString(size); }
    // "local_" and `size` random letters and digits: the local id of sessions and recordings.
    static std::string NewParseLocalId(int size) { return "local_" + RandomAlphanumericString(size); }
};

}  // namespace Utils
