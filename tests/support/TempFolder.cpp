#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quorvik::test {

namespace fs = std::filesystem;

namespace {

constexpr int kAttempts = 100;

std::string RandomSuffix(std::mt19937_64& random) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix += letters[random() % (sizeof letters - 1)];
    }
    return suffix;
}

} // namespace

TempFolder::TempFolder(std::string_view purpose) {
    std::mt19937_64 random{std::random_device{}()};
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const fs::path candidate = base / ("quorvik-" + std::string(purpose) + "-" + RandomSuffix(random));
        // create_directory is false when the name is taken: another folder's, so try the next.
        if (fs::create_directory(candidate)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace);
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no free name for a temporary folder in " + base.string());
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempFolder::Read(const std::string& name) const {
    return ReadWholeFile(PathOf(name));
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

unsigned FileMode(const std::string& path) {
    std::error_code missing;
    const fs::file_status status = fs::status(path, missing);
    return fs::exists(status) ? static_cast<unsigned>(status.permissions()) & 07777u : 0u;
}

} // namespace quorvik::test
