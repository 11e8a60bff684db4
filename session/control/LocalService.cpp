/*
 * Joins integers into one command text, so nothing needs XML escaping; LocalService goes in ahead
 * of GroupID for the open command alone.
 */
#include "session/control/LocalService.h"

std::string LocalServiceCommand(int command, int service, int group, int channel) {
    std::string s = "<CMD ID=\"" + std::to_string(command) + "\"><UserData>" + std::to_string(service) +
                    "</UserData><Param>";
    if (command == kCmdLocalTunnelOpen) s += "<LocalService>1</LocalService>";
    s += "<GroupID>" + std::to_string(group) + "</GroupID><CH>" + std::to_string(channel) +
         "</CH></Param></CMD>";
    return s;
}
