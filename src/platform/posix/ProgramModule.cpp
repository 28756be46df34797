#include "platform/posix/ProgramModule.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace quorvik::posix {

namespace {

// Written by the build: the module folder relative to the program's own folder, the same in the
// build tree and in an installed prefix.
constexpr const char* kModuleFolderFromProgram = QUORVIK_MODULE_FOLDER_FROM_PROGRAM;

std::string WhyUnsafe(const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) {
        return path + ": " + std::strerror(errno);
    }
    if (!S_ISREG(file.st_mode)) {
        return path + ": not a regular file";
    }
    if ((file.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (file.st_uid != 0 && file.st_uid != geteuid())) {
        return path + ": others than its owner may change it";
    }
    return {};
}

} // namespace

std::string ProgramModuleFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) {
        return {};
    }
    return (program.parent_path() / kModuleFolderFromProgram).lexically_normal().string();
}

ProgramModule::ProgramModule(std::string path) {
    if (path.empty() || path.front() != '/') {
        error_ = "no module folder"; // a relative name would be searched for along the library path
        return;
    }
    error_ = WhyUnsafe(path);
    if (!error_.empty()) {
        return;
    }
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : path + ": cannot be loaded";
    }
}

void* ProgramModule::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

} // namespace quorvik::posix
