/*
 * Expands the key table twice, first to define each entry constant and then to list them all.
 */
#include "foundation/localisation/LocalizedStringKey.h"

#define JH_LOCALIZED_STRING_KEY(NAME, KEY) \
    const LocalizedStringKey::LocalizationStringEntry LocalizedStringKey::NAME{LocalizationTableName::Main, KEY};
#include "foundation/localisation/LocalizedStringKeyTable.inc"
#undef JH_LOCALIZED_STRING_KEY

const std::vector<LocalizedStringKey::LocalizationStringEntry>& LocalizedStringKey::AllEntries() {
    // Copies the constants on the first call, which must therefore come after they have been
    // initialised.
    static const std::vector<LocalizationStringEntry> entries{
#define JH_LOCALIZED_STRING_KEY(NAME, KEY) NAME,
#include "foundation/localisation/LocalizedStringKeyTable.inc"
#undef JH_LOCALIZED_STRING_KEY
    };
    return entries;
}
