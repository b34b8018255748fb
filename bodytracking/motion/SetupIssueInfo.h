#pragma once

namespace Lumo {

// Whether one placement issue holds in one detection, under the strict and the loose bound.
struct SetupIssueInfo {
    bool hasIssueUnderStrictCondition = false;
    bool hasIssueUnderLooseCondition = false;
};

}  // namespace Lumo
