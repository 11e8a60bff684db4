// The brand texts (form, group and model text of a brand slot), which a
// folder named by the control's profile path may replace.
#include <string>

#include "devicecmd/BrandTemplates.h"
#include "fuzz/FuzzInput.h"

using namespace tamblet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t which = in.Byte();
    const std::string text(in.Rest());
    BrandCgiProfile profile;
    std::string error;
    switch (which % 3) {
        case 0:
            CGI_ParseFormTable(text, profile, error);
            break;
        case 1:
            CGI_ParseGroupTable(text, profile, error);
            break;
        default:
            CGI_ParseModelTable(text, profile, error);
            break;
    }
    return 0;
}
