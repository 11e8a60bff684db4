// The text fields the configuration loaders take apart: cell lists
// ("1,2,3"), packed parts ("30;15;5"), fisheye mode lists
// ("Panorama:4,0,3;Quad:2,1,0") and the number and flag conversions they
// apply to each part. A stored setting may come from an older version or
// another program, so none of it is trusted.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "platform/db/Database.h"
#include "platform/db/Value.h"

namespace fs = std::filesystem;

namespace {

fs::path g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loaders log what they refuse: into a folder of this run's own,
    // emptied as it goes.
    g_folder = fuzz::RunFolder("config");
    g_AppPath = g_folder.string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::SweepLogs(g_folder);
    fuzz::Input in(data, size);
    const uint8_t which = in.Byte();
    const std::string text(in.Rest());
    switch (which % 4) {
        case 0: {
            PerChannel<int32_t> cells{};
            Module_DB_Access::ParseCells(text, cells, "fuzz");
            PerChannel<int16_t> shorts{};
            Module_DB_Access::ParseCells(text, shorts, "fuzz");
            break;
        }
        case 1: {
            std::vector<FishEyeModeItem> list;
            Module_DB_Access::FishEyeModeListPaser(list, text);
            break;
        }
        case 2: {
            const auto parts = Module_DB_Access::SplitText(text, ';');
            for (std::size_t k = 0; k < 4; ++k) {
                try {
                    for (const std::string& item :
                         Module_DB_Access::SplitText(Module_DB_Access::PartAt(parts, k), ','))
                        db::TextToInt16(item);
                } catch (const std::exception&) {
                }
            }
            break;
        }
        default: {
            const db::Value value{text};
            for (int kind = 0; kind < 4; ++kind) {
                try {
                    switch (kind) {
                        case 0:
                            value.ToInt16();
                            break;
                        case 1:
                            value.ToInt32();
                            break;
                        case 2:
                            value.ToFlag();
                            break;
                        default:
                            db::TextToFlag(text);
                            break;
                    }
                } catch (const std::exception&) {
                }
            }
            break;
        }
    }
    return 0;
}
