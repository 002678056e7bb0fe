/*
 * Builds the application object by creating one profile store, shared by its command bars and
 * add-ins, from the options; an empty profile path means the default file.
 */
#include "platform/sheet/Application.h"

namespace sheet {

Application::Application(ApplicationOptions options)
    : store_(std::make_shared<ApplicationStore>(options.profile.empty() ? ApplicationStore::DefaultFile()
                                                                          : options.profile,
                                                options.profileLockWait)),
      workbooks_(*this), version_(std::move(options.version)) {}

Application::~Application() = default;

}  // namespace sheet
