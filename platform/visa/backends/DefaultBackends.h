#pragma once
// The transports a program uses to reach real instruments.
namespace visa {

// Installs, once per process, in this order: the vendor VISA library when one
// loads (RV_VISA_LIBRARY or the usual names), LAN sockets, the kernel's usbtmc
// devices (roots from RV_USBTMC_DEV_ROOT / RV_USBTMC_SYSFS_ROOT, else /dev and
// /sys), and linux-gpib when its library loads (RV_GPIB_LIBRARY, else
// libgpib.so.0). Later calls do nothing. A library named by an environment
// variable that fails to load is reported through lastSearchProblems(); one
// that is merely not installed is not.
// Programs that also simulate a bench install it first, so its meters are
// opened by the simulation even where a real bus has the same address.
void installDefaultBackends();

} // namespace visa
