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
    auto names = written.SectionNames();
    return names.size() == 1 && names.front() == name;
}

} // namespace quorvik
