// Lays the screenshots of the shot tools out on contact sheets, one sheet per
// folder and screen size, each picture with its name under it.
//
//   contact_sheet OUTPUT-DIR SHOT-DIR...
//
// A shot named "<name>-<W>x<H>.png" in SHOT-DIR goes onto the sheet
// "OUTPUT-DIR/<folder name>-<W>x<H>.png"; shots are in name order.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tools/assetgen/common/Image.h"
#include "tools/assetgen/common/Text.h"
#include "tools/cli/ToolArguments.h"

namespace {

namespace fs = std::filesystem;

// Sheet layout in pixels: four columns of thumbnails 480 wide, each with a 22-pixel label strip
// under it, and a 10-pixel gap after every cell and along the top and left edges; a sheet is thus
// 10 + 4 * (480 + 10) = 1970 pixels wide.
constexpr int kColumns = 4;
constexpr int kThumbWidth = 480;
constexpr int kLabelHeight = 22;
constexpr int kMargin = 10;

// "-1334x750.png" of a shot name, or empty when the name has none.
std::string SizeSuffix(const std::string& file) {
    // The last dash is taken, so "menu-main-1334x750.png" yields "1334x750" and any earlier dashes
    // stay part of the name.
    const size_t dash = file.rfind('-');
    if (dash == std::string::npos || file.size() < 4 ||
        file.compare(file.size() - 4, 4, ".png") != 0) {
        return {};
    }
    const std::string size = file.substr(dash + 1, file.size() - 4 - dash - 1);
    int w = 0, h = 0;
    char rest = 0;
    // The %c catches anything after the height: "1334x750" scans 2 fields and passes, while
    // "1334x750b" scans 3 and is refused, as are zero or negative sizes.
    if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w <= 0 || h <= 0) {
        return {};
    }
    return size;
}

bool WriteSheet(const std::string& path, const std::vector<fs::path>& shots) {
    const gen::Font& font = gen::RegularFont();
    std::vector<gen::Image> thumbs;
    // Every row is as tall as the tallest thumbnail, so a shorter shot leaves empty space below it
    // inside its cell.
    int thumbHeight = 1;
    for (const fs::path& shot : shots) {
        const gen::Image full = gen::ReadImage(shot.string());
        if (full.empty()) {
            std::fprintf(stderr, "cannot read %s\n", shot.c_str());
            return false;
        }
        // Height keeps the shot's proportions at width 480, in integer arithmetic: a 1334x750 shot
        // gives 750 * 480 / 1334 = 269.
        const int h = std::max(1, full.height() * kThumbWidth / full.width());
        thumbs.push_back(full.Resized(kThumbWidth, h));
        thumbHeight = std::max(thumbHeight, h);
    }
    // Rows are rounded up: 5 shots make 2 rows, the second holding one thumbnail.
    const int rows = (static_cast<int>(thumbs.size()) + kColumns - 1) / kColumns;
    const int cellW = kThumbWidth + kMargin, cellH = thumbHeight + kLabelHeight + kMargin;
    // With 2 rows of 269-pixel thumbnails the sheet is 10 + 2 * (269 + 22 + 10) = 612 pixels tall,
    // filled with a dark grey before the thumbnails go on.
    gen::Image sheet(kMargin + kColumns * cellW, kMargin + rows * cellH, gen::Rgb(40, 40, 44));
    for (size_t i = 0; i < thumbs.size(); ++i) {
        const int x = kMargin + static_cast<int>(i % kColumns) * cellW;
        const int y = kMargin + static_cast<int>(i / kColumns) * cellH;
        sheet.Copy(thumbs[i], x, y);
        // Without a loaded font the sheet still gets written, only without names.
        if (font.loaded()) {
            // The label's baseline sits 16 pixels into the 22-pixel strip under the row's tallest
            // thumbnail, so labels in a row line up.
            font.Draw(sheet, shots[i].stem().string(), static_cast<float>(x),
                      static_cast<float>(y + thumbHeight + kLabelHeight - 6), 15.0f,
                      gen::Rgb(230, 230, 230));
        }
    }
    if (!gen::WritePng(path, sheet)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s  (%zu shots)\n", path.c_str(), shots.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const ToolArguments args = ReadToolArguments(
        argc, argv, "contact_sheet", "OUTPUT-DIR SHOT-DIR...",
        "Lays the shots <name>-<W>x<H>.png of each SHOT-DIR out on one sheet per folder\n"
        "and size, OUTPUT-DIR/<folder>-<W>x<H>.png.",
        {}, 2, -1);
    if (args.status >= 0) {
        return args.status;
    }
    const fs::path out = args.operands[0];
    std::error_code ec;
    // A failure here is not reported by itself; it surfaces later as "cannot write" for each
    // sheet.
    fs::create_directories(out, ec);
    bool ok = true;
    for (size_t i = 1; i < args.operands.size(); ++i) {
        const fs::path dir = args.operands[i];
        std::map<std::string, std::vector<fs::path>> bySize;
        // With the error code, a missing or unreadable folder gives an empty loop and a set code
        // instead of an exception.
        for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
            const std::string size = SizeSuffix(e.path().filename().string());
            if (e.is_regular_file() && !size.empty()) {
                bySize[size].push_back(e.path());
            }
        }
        // A folder without any usable shot marks the run as failed, but the remaining folders are
        // still processed.
        if (ec || bySize.empty()) {
            std::fprintf(stderr, "no shots in %s\n", dir.c_str());
            ok = false;
            continue;
        }
        for (auto& [size, shots] : bySize) {
            // Paths are sorted so thumbnails appear in name order; the map already hands the size
            // groups over in order of their size strings.
            std::sort(shots.begin(), shots.end());
            const std::string name = dir.filename().string() + "-" + size + ".png";
            // WriteSheet is called before ok is tested, so one failed sheet does not stop the
            // rest.
            ok = WriteSheet((out / name).string(), shots) && ok;
        }
    }
    return ok ? 0 : 1;
}
