#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvik::test {

// A fresh folder of its own in the system's temporary folder ("quorvik-<purpose>-<random>", so
// that one left behind by a crashed test says whose it was), removed with everything in it when the
// object goes, even when a test took its write permission away.
class TempFolder {
public:
    explicit TempFolder(std::string_view purpose = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    // Names in the folder other than "." and "..", sorted.
    std::vector<std::string> Names() const;

private:
    std::string path_;
};

std::string ReadWholeFile(const std::string& path);
// The permission bits of a file or folder (0600, 0700, ...).
unsigned FileMode(const std::string& path);

} // namespace quorvik::test
