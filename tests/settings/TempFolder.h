#pragma once

#include <string>
#include <vector>

namespace quorvik::testing {

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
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
unsigned FileMode(const std::string& path);

} // namespace quorvik::testing
