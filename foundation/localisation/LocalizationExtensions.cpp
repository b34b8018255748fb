/*
 * Looks strings up by turning the table name into a collection name and passing it, with key and
 * arguments, to whichever localisation system is in use. The synchronous and asynchronous calls
 * differ only in the system method they end in.
 */
#include "foundation/localisation/LocalizationExtensions.h"

#include "foundation/localisation/LocalizationTableExtensions.h"

namespace {
// Not owned: a system set here must outlive its use, or be replaced with null first.
engine::LocalizationSystem* gSystem = nullptr;
}

engine::LocalizationSystem& LocalizationExtensions::system() {
    return gSystem ? *gSystem : engine::LocalizationSystem::Shared();
}

void LocalizationExtensions::UseSystem(engine::LocalizationSystem* system) { gSystem = system; }

std::string LocalizationExtensions::GetTableString(const std::string& key, LocalizationTableName tableName,
                                                   const std::vector<engine::FormatArgument>& arguments) {
    return system().GetLocalizedString(LocalizationTableExtensions::GetTableReference(tableName), key, arguments);
}

engine::Task<std::string> LocalizationExtensions::GetTableStringAsync(std::string key, LocalizationTableName tableName,
                                                                      std::vector<engine::FormatArgument> arguments) {
    std::string collection = LocalizationTableExtensions::GetTableReference(tableName);
    engine::Task<std::string> lookup =
        system().GetLocalizedStringAsync(std::move(collection), std::move(key), std::move(arguments));
    co_return co_await lookup;
}
