/*
 * Maps a table name to its collection; a value cast from outside the enumeration falls past the
 * switch and throws.
 */
#include "foundation/localisation/LocalizationTableExtensions.h"

std::string LocalizationTableExtensions::GetTableReference(LocalizationTableName tableName) {
    switch (tableName) {
        case LocalizationTableName::Main:
            return kMainTableCollection;
    }
    throw TableNameOutOfRangeException("tableName", "Unexpected LocalizationTableName");
}
