#pragma once

#include "platform/Clock.h"
#include "platform/FileStore.h"
#include "platform/Widgets.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvik {

// The Debug page, and, while a log file is named, that file as well: each line goes to the page,
// then to the file with the local date and time before it. The file is kept under kMaxLogBytes:
// a line that would take it past them first moves it to the same name with ".1" after it (the one
// old copy kept), and starts it anew. A write that fails leaves the page as it is and is told
// there once, until a write goes through again; the program goes on either way.
class LoggedDebugList final : public platform::IDebugList {
public:
    static constexpr std::uint64_t kMaxLogBytes = std::uint64_t{1} << 20;

    // Each line in the file ends in `lineEnd`.
    LoggedDebugList(platform::IDebugList& page, platform::IFileStore& files, const platform::IClock& clock,
                    std::string lineEnd);

    // Empty: no log file, as without the key.
    void LogTo(std::string path);
    const std::string& LogPath() const { return path_; }

private:
    void AddLine(const std::string& line) override;
    // The page keeps itself within its own bound as each line is appended to it.
    int LineCount() const override { return 0; }
    void RemoveFirstLine() override {}

    void WriteToLog(std::string_view line);
    std::string Dated(std::string_view line) const;

    platform::IDebugList& page_;
    platform::IFileStore& files_;
    const platform::IClock& clock_;
    std::string lineEnd_;
    std::string path_;
    bool failureSaid_ = false;
};

// The log file beside the settings file at `settingsPath`; any of `separators` ends a folder's name.
std::string LogPathBeside(std::string_view settingsPath, std::string_view separators);

} // namespace quorvik
