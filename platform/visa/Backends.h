#pragma once
// The process-wide list of transports the VISA operations use. Searches walk
// the backends in the order they were installed; an open goes to the first
// backend that claims the resource name.
#include "platform/visa/Backend.h"

#include <memory>
#include <string>
#include <vector>

namespace visa {

// Adds a backend, replacing an installed one of the same name.
void installBackend(std::shared_ptr<Backend> backend);
void removeBackend(const std::string& name);
std::vector<std::shared_ptr<Backend>> installedBackends();

// Problems the backends reported during the latest search (for example a
// device node the user may not open), in backend order, without repeats.
std::vector<std::string> lastSearchProblems();

} // namespace visa
