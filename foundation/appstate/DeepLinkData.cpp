/*
 * Keeps one observable map for the whole process, built on first use and emptied by assignment.
 */
#include "foundation/appstate/DeepLinkData.h"

engine::ReactiveProperty<std::map<std::string, std::string>>& DeepLinkData::deepLinkData() {
    static engine::ReactiveProperty<std::map<std::string, std::string>> data;
    return data;
}

void DeepLinkData::ResetState() { deepLinkData().SetValue({}); }
