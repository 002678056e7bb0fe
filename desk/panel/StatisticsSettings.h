#pragma once
// Where the statistics window keeps the user's limits and whether it is
// shown: "statistics.ini" in the program's folder of the user's configuration
// folder ($XDG_CONFIG_HOME/rvdesk, else ~/.config/rvdesk). A limit that is
// missing or not a number is no limit.
#include "desk/panel/LiveStatistics.h"

#include <string>

namespace desk::panel {

class StatisticsSettings {
public:
    // The file in the given folder; DefaultFolder() for the user's own.
    explicit StatisticsSettings(std::string folder = DefaultFolder());

    static std::string DefaultFolder();
    const std::string& path() const { return path_; }

    // Every position's limits into the statistics.
    void loadLimits(LiveStatistics& statistics) const;
    // Writes every position's limits; false when the file cannot be written.
    bool saveLimits(const LiveStatistics& statistics) const;

    bool visible() const;
    bool setVisible(bool visible) const;

private:
    std::string path_;
};

} // namespace desk::panel
