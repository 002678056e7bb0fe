#pragma once
// The desktop program's shipping settings, kept beside the panel's other
// settings in its folder of the user's configuration folder
// ($XDG_CONFIG_HOME/rvdesk/shipping.ini): the server's address and the bench's
// name. The address is kept without its password, which libpq then takes from
// ~/.pgpass or PGPASSWORD: a settings file is no place for one.
#include <string>

namespace desk::ship {

class ShippingSettings {
public:
    explicit ShippingSettings(std::string folder);
    const std::string& path() const { return path_; }

    std::string address() const;
    std::string bench() const;
    // Saves `address` (its password left out) and `bench`; false when the
    // file cannot be written.
    bool save(const std::string& address, const std::string& bench) const;

private:
    std::string path_;
};

} // namespace desk::ship
