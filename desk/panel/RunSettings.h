#pragma once
// The panel's run options kept between sessions, beside the statistics
// settings: "panel.ini" in the program's folder of the user's configuration
// folder ($XDG_CONFIG_HOME/rvdesk, else ~/.config/rvdesk).
#include "desk/panel/ModeState.h"
#include "desk/panel/StatisticsSettings.h"

#include <string>

namespace desk::panel {

class RunSettings {
public:
    explicit RunSettings(std::string folder = StatisticsSettings::DefaultFolder());
    const std::string& path() const { return path_; }

    // The options saved last into `mode`; a missing file leaves them as they are.
    void load(ModeState& mode) const;
    // False when the file cannot be written.
    bool save(const ModeState& mode) const;

private:
    std::string path_;
};

} // namespace desk::panel
