#pragma once

// The string tables of the app; Main is the only one.
enum class LocalizationTableName {
    Main = 0,
};
