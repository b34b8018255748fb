#pragma once

namespace Extensions {

class IntExtensions {
public:
    // k mod n in [0, n) for n > 0 (the remainder plus n when negative).
    static int Mod(int k, int n) {
        int r = k % n;
        return r < 0 ? r + n : r;
    }
};

}  // namespace Extensions
