#pragma once

// The languages of the user interface. The values are stored by nobody; the codes are (see
// AvailableLocalExtensions).
enum class AvailableLocale {
    English = 0,
    ChineseSimplified = 1,
    ChineseTraditional = 2,
    Japanese = 3,
};
