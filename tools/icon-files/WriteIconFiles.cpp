// Writes the icon files that come from the traffic light's description into a data folder:
// icons/quorvik.ico (the Windows executable's icon) and icons/hicolor/scalable/apps/quorvik.svg
// (the menu's icon, from which data/render-icons.sh renders the PNG sizes).
// Usage: write_icon_files DATA-FOLDER

#include "IconFiles.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& contents) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    file.close();
    if (!file) {
        std::fprintf(stderr, "write_icon_files: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_icon_files DATA-FOLDER\n");
        return 2;
    }
    using quorvik::platform::Picture;
    const std::string data = argv[1];
    const bool written =
        Write(data + "/icons/quorvik.ico", quorvik::icons::IcoFile(Picture::TrafficLightGreen)) &&
        Write(data + "/icons/hicolor/scalable/apps/quorvik.svg", quorvik::icons::SvgFile(Picture::TrafficLightGreen));
    return written ? 0 : 1;
}
