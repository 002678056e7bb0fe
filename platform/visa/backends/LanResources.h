#pragma once
// The LAN instruments the user has named. A LAN instrument cannot be found by
// searching the bus, so its resource names come from the user:
//   - the file "rvdesk/resources" in the user's configuration folder
//     ($XDG_CONFIG_HOME, else ~/.config): one name a line, "#" starts a comment;
//   - the environment variable RV_VISA_RESOURCES: names separated by ";" or line ends.
// Reading them never touches the network.
#include <string>
#include <vector>

namespace visa::backends {

struct LanResources {
    std::vector<std::string> names;      // canonical TCPIP names, file first, without repeats
    std::vector<std::string> problems;   // lines that are not usable LAN resource names
};

// The resource file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string lanResourceFile();

LanResources readLanResources();

// Host and port of a "TCPIP[n]::host::port::SOCKET" name; false for other names.
bool socketAddress(const std::string& resourceName, std::string* host, int* port);

} // namespace visa::backends
