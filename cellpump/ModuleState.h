#pragma once
// The state every server object of one host thread shares: the spreadsheet
// application, the language, the toolbar name and the logging run. It lives
// while at least one object does, as the loaded server did.
#include "platform/visa/VisaTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace sheet {
class Application;
class Worksheet;
class Chart;
} // namespace sheet

namespace cellpump {

// The server speaks in the VISA library's own types and status codes.
using namespace visa;

struct LoggingState {
    bool running = false;
    unsigned timerId = 0;
    int interval = 0;
    int row = 2;
    int readCountLimit = 0;
    int startRule = 0;
    double startTime = 0;
    int stopRule = 0;
    double stopOffsets[3] = {0, 0, 0};
    double stopTime = 0;
    short chartMode = 0;
    bool inSheet = false;
    bool secondDisplay = false;
    int windowSize = 0;
    bool waitingForTrigger = false;
    bool triggered = false;
    sheet::Worksheet* worksheet = nullptr;
    sheet::Chart* chart = nullptr;

    // Exchange state of the working session.
    ViSession workingSession = 0;
    ViStatus lastStatus = 0;
    ViUInt32 savedTimeout = 0;
    std::string replyBuffer;
    ViUInt32 transferCount = 0;
};

struct ModuleState {
    sheet::Application* application = nullptr;
    short majorVersion = 0;
    std::string toolbarName = "QUILM RV-Sheet";
    std::string messageTitle = "QUILM RV-Sheet";
    std::vector<std::string> languages;
    std::string currentLanguage = "English(U.S)";
    std::string workbookName;
    LoggingState logging;

    // The state of the calling thread, made when the first object needs it and
    // gone with the last object that holds it.
    static std::shared_ptr<ModuleState> ForThisThread();
};

} // namespace cellpump
