/*
 * Tries the name on an in-memory document: writes one key under it, parses the result and compares
 * the names listed.
 */
#include "settings/SectionNameRoundTrips.h"

#include "settings/IniDocument.h"
#include "settings/IniText.h"
#include "settings/SettingsKeys.h"

namespace quorvik {

bool SectionNameRoundTrips(std::string_view name) {
    if (!SectionNameProblem(name).empty()) {
        return false;
    }
    IniDocument written(IniDocument().WithValue(name, keys::kPassword, "x"));
    int listed = 0;
    bool same = false;
    written.VisitSectionNames([&](std::string_view each) {
        ++listed;
        same = each == name;
    });
    // `same` reflects only the last name listed, hence the count.
    return listed == 1 && same;
}

} // namespace quorvik
