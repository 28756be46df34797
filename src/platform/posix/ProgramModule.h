#pragma once

#include <string>

namespace quorvik::posix {

// The folder of Quorvik's own loadable modules, found from the running program's file
// (/proc/self/exe) and the place the build gives it there: never from the working folder or the
// environment. Empty when the program's file cannot be found.
std::string ProgramModuleFolder();

// One of Quorvik's modules, loaded on demand (so that the libraries it brings are mapped only when
// needed) and kept for the rest of the run. A module is loaded only from a regular file that no one
// but its owner (root or this user) may change.
class ProgramModule {
public:
    // path: the module's file; a test names its build's file, the program uses ProgramModuleFolder.
    explicit ProgramModule(std::string path);
    ProgramModule(const ProgramModule&) = delete;
    ProgramModule& operator=(const ProgramModule&) = delete;
    // The module stays mapped: threads or exit handlers of the libraries it brought may still run.
    ~ProgramModule() = default;

    bool Loaded() const { return handle_ != nullptr; }
    // Why it did not load.
    const std::string& Error() const { return error_; }
    // The named entry point, or null.
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace quorvik::posix
