#include "app/LoggedDebugList.h"

#include "settings/SettingsKeys.h"

#include <cstdio>
#include <utility>

namespace quorvik {

LoggedDebugList::LoggedDebugList(platform::IDebugList& page, platform::IFileStore& files, const platform::IClock& clock,
                                 std::string lineEnd)
    : page_(page), files_(files), clock_(clock), lineEnd_(std::move(lineEnd)) {}

void LoggedDebugList::LogTo(std::string path) {
    if (path != path_) {
        path_ = std::move(path);
        failureSaid_ = false;
    }
}

void LoggedDebugList::AddLine(const std::string& line) {
    page_.Append(line);
    if (!path_.empty()) {
        WriteToLog(line);
    }
}

void LoggedDebugList::WriteToLog(std::string_view line) {
    const std::string entry = Dated(line);
    try {
        const auto stamp = files_.Stat(path_);
        if (stamp && stamp->size > 0 && stamp->size + entry.size() > kMaxLogBytes) {
            files_.MoveOver(path_, path_ + ".1");
        }
        files_.Append(path_, entry);
        failureSaid_ = false;
    } catch (const platform::FileStoreError& error) {
        if (!failureSaid_) {
            failureSaid_ = true;
            // To the page alone: the log is what failed.
            page_.Append("Cannot Write Log: " + std::string(error.what()));
        }
    }
}

// "2027-01-04 09:05 " and the line: sorts by time, and reads the same under every locale.
std::string LoggedDebugList::Dated(std::string_view line) const {
    const platform::LocalDateTime now = clock_.Now();
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d ", now.year, now.month, now.day, now.hour, now.minute);
    std::string entry(date);
    entry += line;
    entry += lineEnd_;
    return entry;
}

std::string LogPathBeside(std::string_view settingsPath, std::string_view separators) {
    const auto separator = settingsPath.find_last_of(separators);
    const std::string_view folder =
        separator == std::string_view::npos ? std::string_view() : settingsPath.substr(0, separator + 1);
    return std::string(folder) + std::string(keys::kLogName);
}

} // namespace quorvik
