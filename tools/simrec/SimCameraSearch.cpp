/*
 * Answers a camera search from one CameraSearchSetup in two forms, comma-separated lines and XML
 * Device elements, and parses the configuration lines that describe such cameras. Both forms
 * follow the table's order and, with the garbled flag set, append the same extra camera, so either
 * client meets the same bad port. Values enter the lines unchanged, while the XML form escapes
 * them, so a faulty value still arrives as text.
 */
#include "tools/simrec/SimCameraSearch.h"

#include "tools/simrec/SimRecorder.h"

namespace simrec {

namespace {

const SeenCamera& GarbledCamera() {
    static const SeenCamera camera = [] {
        SeenCamera c;
        c.ip = "192.168.99.99";
        c.httpPort = "x";
        c.name = "garbled";
        return c;
    }();
    return camera;
}

// Values are not escaped, so a comma inside one shifts the columns after it: maker "A,B" makes
// eleven fields out of ten.
std::string SeenLine(const SeenCamera& c) {
    return c.maker + "," + c.model + "," + c.mac + "," + c.ip + "," + c.httpPort + "," + c.netMask + "," +
           c.deviceType + "," + c.name + ",0," + c.brand + "\n";
}

// Escapes enough for element content; quotes stay as they are, so the result does not suit an
// attribute value.
std::string SeenText(const char* name, const std::string& text) {
    std::string out = std::string("<") + name + ">";
    for (char ch : text) {
        if (ch == '&')
            out += "&amp;";
        else if (ch == '<')
            out += "&lt;";
        else
            out += ch;
    }
    return out + "</" + name + ">";
}

std::string SeenDevice(const SeenCamera& c) {
    return "<Device>" + SeenText("IP", c.ip) + SeenText("NetMask", c.netMask) +
           SeenText("HTTPPort", c.httpPort) + SeenText("Manufacturer", c.maker) + SeenText("Model", c.model) +
           SeenText("DeviceType", c.deviceType) + SeenText("DeviceName", c.name) +
           SeenText("MACAddress", c.mac) + "</Device>";
}

}  // namespace

std::optional<std::string> SearchCamAnswer(const CameraSearchSetup& search, const std::string& target) {
    // The match is exact, so the same path with a query string gives nullopt.
    if (target != "/system/searchcam.cgi") return std::nullopt;
    std::string out = "OK\n";
    for (std::size_t k = 0; k < search.cameras.size(); ++k) {
        out += SeenLine(search.cameras[k]);
        if (k == 0 && search.garbled) out += "\n";
    }
    if (search.garbled) out += SeenLine(GarbledCamera());
    return out;
}

Reply SearchCamReply(const CameraSearchSetup& search) {
    std::string devices;
    for (const SeenCamera& c : search.cameras) devices += SeenDevice(c);
    if (search.garbled) devices += SeenDevice(GarbledCamera());
    return Reply{0, devices, false};
}

bool ParseSeenCameraLine(const std::vector<std::string>& w, SeenCamera& out, std::string& why) {
    why = "cannot take seen_camera line";
    if (w.size() < 4 || w[0] != "seen_camera") return false;
    SeenCamera c;
    c.ip = w[1];
    c.httpPort = w[2];
    c.brand = w[3];
    for (std::size_t i = 4; i < w.size(); ++i) {
        // Splitting at the first '=' lets a value hold more of them: "name=a=b" sets the name to
        // "a=b".
        const std::size_t eq = w[i].find('=');
        const std::string key = eq == std::string::npos ? w[i] : w[i].substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : w[i].substr(eq + 1);
        std::string* field = key == "maker"   ? &c.maker
                             : key == "model" ? &c.model
                             : key == "mac"   ? &c.mac
                             : key == "mask"  ? &c.netMask
                             : key == "type"  ? &c.deviceType
                             : key == "name"  ? &c.name
                                              : nullptr;
        // A bare key is refused, but "name=" is taken and sets an empty value.
        if (eq == std::string::npos || field == nullptr) {
            why = "cannot take \"" + w[i] + "\"";
            return false;
        }
        *field = value;
    }
    // Written after the last word has passed, so a refused line leaves the caller's camera
    // untouched.
    out = std::move(c);
    return true;
}

}  // namespace simrec
