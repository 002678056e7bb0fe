#pragma once
// The application's own state that outlives a program: command bars with
// their controls, and the installed add-ins. It lives in a profile file that
// every program using the model shares (cellpump switches the buttons,
// xlaclean removes the bar and the add-in). Each change reloads the file,
// applies itself and writes the file back under an exclusive lock, through a
// temporary file renamed into place, so that two programs never lose each
// other's changes or leave a half-written file.
//
// The objects below are handles (a bar by name, a control by bar and
// position, an add-in by name): they stay valid values after the thing they
// name was deleted, and then fail with an AutomationError as the model does.
#include <QJsonObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sheet {

struct ControlState {
    std::string caption;
    std::string onAction;
    std::string toolTipText;
    bool visible = true;
    bool enabled = true;
    QJsonObject stored;  // as read, with the fields this version does not know
};
struct CommandBarState {
    std::string name;
    bool visible = true;
    std::vector<ControlState> controls;
    QJsonObject stored;
};
struct AddInState {
    std::string name;      // the file name, as the add-in list shows it
    std::string fullName;  // the path
    bool installed = false;
    QJsonObject stored;
};
struct ApplicationStateData {
    std::vector<CommandBarState> commandBars;
    std::vector<AddInState> addIns;
    QJsonObject stored;  // the whole file as read; other programs' fields are written back
};

// The largest profile the programs read; a change that would make it larger
// is refused, so a readable profile never becomes one they refuse.
inline constexpr std::size_t kMaxProfileBytes = 8u << 20;

class ApplicationStore {
public:
    explicit ApplicationStore(std::filesystem::path file,
                              std::chrono::milliseconds lockWait = std::chrono::seconds(10));
    const std::filesystem::path& File() const { return file_; }
    // How long a change waits for another program that holds the profile.
    std::chrono::milliseconds LockWait() const { return lockWait_; }
    // The state as the file holds it now (empty when there is no file).
    ApplicationStateData Load() const;
    // Reads, changes and writes the state while holding the lock; when
    // `change` throws, the file stays as it was.
    void Update(const std::function<void(ApplicationStateData&)>& change);
    // The default file: $XDG_CONFIG_HOME/rvbench/sheet-application.json
    // (~/.config when the variable is unset); RV_SHEET_PROFILE overrides it.
    static std::filesystem::path DefaultFile();

private:
    std::filesystem::path file_;
    std::chrono::milliseconds lockWait_;
};

class CommandBarControl {
public:
    int Index() const { return index_; }
    std::string Caption() const;
    void SetCaption(const std::string& text);
    std::string OnAction() const;
    void SetOnAction(const std::string& macro);
    std::string ToolTipText() const;
    void SetToolTipText(const std::string& text);
    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);

private:
    friend class CommandBarControls;
    CommandBarControl(std::shared_ptr<ApplicationStore> store, std::string bar, int index)
        : store_(std::move(store)), bar_(std::move(bar)), index_(index) {}
    ControlState Get() const;
    template <class F>
    void Change(F&& f);
    std::shared_ptr<ApplicationStore> store_;
    std::string bar_;
    int index_;
};

class CommandBarControls {
public:
    int Count() const;
    CommandBarControl Item(int index) const;  // from 1
    // Appends a button and returns it.
    CommandBarControl Add(const std::string& caption = {});

private:
    friend class CommandBar;
    CommandBarControls(std::shared_ptr<ApplicationStore> store, std::string bar)
        : store_(std::move(store)), bar_(std::move(bar)) {}
    std::shared_ptr<ApplicationStore> store_;
    std::string bar_;
};

class CommandBar {
public:
    const std::string& Name() const { return name_; }
    bool Visible() const;
    void SetVisible(bool visible);
    void Delete();
    CommandBarControls Controls() const { return CommandBarControls(store_, name_); }

private:
    friend class CommandBars;
    CommandBar(std::shared_ptr<ApplicationStore> store, std::string name)
        : store_(std::move(store)), name_(std::move(name)) {}
    std::shared_ptr<ApplicationStore> store_;
    std::string name_;
};

class CommandBars {
public:
    explicit CommandBars(std::shared_ptr<ApplicationStore> store) : store_(std::move(store)) {}
    int Count() const;
    CommandBar Item(int index) const;               // from 1
    CommandBar Item(const std::string& name) const; // any letter case
    // A new, empty bar; a name already in use is an AutomationError.
    CommandBar Add(const std::string& name);
    // Deletes every bar whose name `match` accepts, in one change of the
    // profile however many bars it holds; the number deleted.
    int DeleteWhere(const std::function<bool(const std::string& name)>& match);

private:
    std::shared_ptr<ApplicationStore> store_;
};

class AddIn {
public:
    const std::string& Name() const { return name_; }
    std::string FullName() const;
    bool Installed() const;
    void SetInstalled(bool installed);

private:
    friend class AddIns;
    // An item got by index stays that entry, even where another entry has
    // the same name in another letter case; one got by name is the first
    // entry of that name.
    AddIn(std::shared_ptr<ApplicationStore> store, std::string name, int index = 0)
        : store_(std::move(store)), name_(std::move(name)), index_(index) {}
    AddInState* Resolve(ApplicationStateData& data) const;
    std::shared_ptr<ApplicationStore> store_;
    std::string name_;
    int index_ = 0;  // from 1; 0 when got by name
};

class AddIns {
public:
    explicit AddIns(std::shared_ptr<ApplicationStore> store) : store_(std::move(store)) {}
    int Count() const;
    AddIn Item(int index) const;               // from 1
    AddIn Item(const std::string& name) const; // any letter case
    // Lists the add-in workbook at `path` (not installed yet); listing it
    // again returns the entry already there.
    AddIn Add(const std::string& path);
    // Uninstalls every listed add-in whose name `match` accepts, in one
    // change of the profile; the number of matching entries that were
    // installed until then.
    int UninstallWhere(const std::function<bool(const std::string& name)>& match);

private:
    std::shared_ptr<ApplicationStore> store_;
};

}  // namespace sheet
