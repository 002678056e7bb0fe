/*
 * Gives each thread one shared `ModuleState`, made on first use; the thread holds it weakly, so it
 * goes with its last holder.
 */
#include "cellpump/ModuleState.h"

namespace cellpump {

std::shared_ptr<ModuleState> ModuleState::ForThisThread() {
    thread_local std::weak_ptr<ModuleState> current;
    auto state = current.lock();
    if (!state) {
        state = std::make_shared<ModuleState>();
        current = state;
    }
    return state;
}

} // namespace cellpump
