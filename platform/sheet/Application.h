#pragma once
// The spreadsheet application object: its workbooks (in memory, saved as
// .xlsx files), its visible and user-control switches, version and status
// bar, and its command bars and add-ins (kept in the shared profile file).
#include "platform/sheet/ApplicationState.h"
#include "platform/sheet/Workbook.h"

#include <filesystem>
#include <memory>
#include <string>

namespace sheet {

struct ApplicationOptions {
    // Profile file of the command bars and add-ins; empty: the default file.
    std::filesystem::path profile;
    // The version text the application reports ("16.0": the modern chart steps).
    std::string version = "16.0";
    // How long a change of the profile waits for another program holding
    // it before it fails, naming that program.
    std::chrono::milliseconds profileLockWait = std::chrono::seconds(10);
};

class Application {
public:
    explicit Application(ApplicationOptions options = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    sheet::Workbooks& Workbooks() { return workbooks_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool UserControl() const { return userControl_; }
    void SetUserControl(bool on) { userControl_ = on; }
    const std::string& Version() const { return version_; }
    const std::string& StatusBar() const { return statusBar_; }
    void SetStatusBar(const std::string& text) { statusBar_ = text; }
    sheet::CommandBars CommandBars() const { return sheet::CommandBars(store_); }
    sheet::AddIns AddIns() const { return sheet::AddIns(store_); }
    const std::filesystem::path& ProfileFile() const { return store_->File(); }

private:
    std::shared_ptr<ApplicationStore> store_;
    sheet::Workbooks workbooks_;
    std::string version_;
    std::string statusBar_;
    bool visible_ = false;
    bool userControl_ = false;
};

}  // namespace sheet
