/*
 * Keeps command bars, their controls and add-ins in a JSON profile file shared between programs.
 * They are exposed through handles that hold the store plus a name or index, never loaded data.
 * Every getter here reloads the file through Load. Every change goes through Update, which takes a
 * sidecar lock, reloads, applies a callback and replaces the file as a whole. FromJson and ToJson
 * carry the JSON fields this code does not model in the stored objects, so writing keeps them.
 */
#include "platform/sheet/ApplicationState.h"

#include "platform/sheet/AutomationError.h"
#include "platform/sheet/FileLock.h"
#include "platform/profile/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace sheet {

namespace {

// Names compare without regard to case by upper-casing both sides byte by byte with std::toupper.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QJsonValue& v) { return v.toString().toStdString(); }

// The file as read with this version's fields set: what other programs or
// later versions stored there stays. Compact, so that writing never makes
// the file much larger than its contents.
QByteArray ToJson(const ApplicationStateData& d) {
    // Each modelled field is written over its copy in the stored object. A field set here
    // therefore wins, and unknown fields pass through unchanged.
    QJsonArray bars;
    for (const auto& b : d.commandBars) {
        QJsonArray controls;
        for (const auto& c : b.controls) {
            QJsonObject control = c.stored;
            control["caption"] = Q(c.caption);
            control["onAction"] = Q(c.onAction);
            control["toolTipText"] = Q(c.toolTipText);
            control["visible"] = c.visible;
            control["enabled"] = c.enabled;
            controls.append(control);
        }
        QJsonObject bar = b.stored;
        bar["name"] = Q(b.name);
        bar["visible"] = b.visible;
        bar["controls"] = controls;
        bars.append(bar);
    }
    QJsonArray addIns;
    for (const auto& a : d.addIns) {
        QJsonObject addIn = a.stored;
        addIn["name"] = Q(a.name);
        addIn["fullName"] = Q(a.fullName);
        addIn["installed"] = a.installed;
        addIns.append(addIn);
    }
    // FromJson removed the two arrays from stored, so they are rebuilt here from the vectors
    // without duplicates.
    QJsonObject root = d.stored;
    root["commandBars"] = bars;
    root["addIns"] = addIns;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

ApplicationStateData FromJson(const QByteArray& bytes, const std::filesystem::path& file) {
    ApplicationStateData d;
    // An empty or all-whitespace file reads as no bars and no add-ins, the same as a missing file.
    if (bytes.trimmed().isEmpty()) return d;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // A file that is not a JSON object fails with the parser's message, so Update never overwrites
    // it with an empty state.
    if (!doc.isObject())
        Fail(errors::kApplication, "The application profile " + file.string() + " is damaged: " +
                                       error.errorString().toStdString());
    d.stored = doc.object();
    for (const auto& bv : d.stored.value("commandBars").toArray()) {
        const QJsonObject b = bv.toObject();
        CommandBarState bar;
        bar.name = S(b.value("name"));
        // A missing visible or enabled flag defaults to true, and a missing installed flag to
        // false. An entry holding only a name is therefore shown and active but not installed.
        bar.visible = b.value("visible").toBool(true);
        for (const auto& cv : b.value("controls").toArray()) {
            const QJsonObject c = cv.toObject();
            ControlState control;
            control.caption = S(c.value("caption"));
            control.onAction = S(c.value("onAction"));
            control.toolTipText = S(c.value("toolTipText"));
            control.visible = c.value("visible").toBool(true);
            control.enabled = c.value("enabled").toBool(true);
            control.stored = c;
            bar.controls.push_back(std::move(control));
        }
        bar.stored = b;
        bar.stored.remove("controls");  // written from `controls`
        d.commandBars.push_back(std::move(bar));
    }
    for (const auto& av : d.stored.value("addIns").toArray()) {
        const QJsonObject a = av.toObject();
        // An array element that is not an object becomes an entry with empty strings and the
        // default flags.
        d.addIns.push_back({S(a.value("name")), S(a.value("fullName")), a.value("installed").toBool(false), a});
    }
    // Only the unknown root fields remain in stored after this, which ToJson relies on.
    d.stored.remove("commandBars");
    d.stored.remove("addIns");
    return d;
}

// Returns a pointer into d's vector, which stays valid only until that vector changes. The first
// case-insensitive match wins.
CommandBarState* FindBar(ApplicationStateData& d, const std::string& name) {
    for (auto& b : d.commandBars)
        if (Upper(b.name) == Upper(name)) return &b;
    return nullptr;
}

AddInState* FindAddIn(ApplicationStateData& d, const std::string& name) {
    for (auto& a : d.addIns)
        if (Upper(a.name) == Upper(name)) return &a;
    return nullptr;
}

[[noreturn]] void NoBar(const std::string& name) {
    Fail(errors::kApplication, "The command bar \"" + name + "\" does not exist");
}

// Indexes are 1-based. Index 0 or one past the count fails with kBadIndex, and a missing bar fails
// with the no-bar error first.
ControlState& FindControl(ApplicationStateData& d, const std::string& bar, int index) {
    CommandBarState* b = FindBar(d, bar);
    if (!b) NoBar(bar);
    if (index < 1 || index > static_cast<int>(b->controls.size()))
        Fail(errors::kBadIndex, "Invalid index: the command bar \"" + bar + "\" has no control " +
                                    std::to_string(index));
    return b->controls[static_cast<std::size_t>(index - 1)];
}

}  // namespace

ApplicationStore::ApplicationStore(std::filesystem::path file, std::chrono::milliseconds lockWait)
    : file_(std::move(file)), lockWait_(lockWait) {}

// RV_SHEET_PROFILE overrides everything. Otherwise XDG_CONFIG_HOME is used only when absolute,
// then HOME's .config, then /tmp, and empty variables are skipped.
std::filesystem::path ApplicationStore::DefaultFile() {
    if (const char* p = std::getenv("RV_SHEET_PROFILE"); p && *p) return p;
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && std::filesystem::path(x).is_absolute())
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".config";
    else
        base = "/tmp";
    return base / "rvbench" / "sheet-application.json";
}

ApplicationStateData ApplicationStore::Load() const {
    // Writers replace the file by renaming a complete one, so reading needs no
    // lock. A FIFO or a device planted there is refused rather than read.
    profile::RegularFileRead read = profile::ReadRegularFile(file_.string(), kMaxProfileBytes);
    // A missing file is an empty state, not an error, so the first Update creates the file.
    if (read.status == profile::RegularFileRead::Status::Missing) return {};
    // The message carries the reader's problem text, which already starts with the path. The path
    // alone is used only when that text is empty.
    if (!read.ok())
        Fail(errors::kFileAccess, "Cannot read the application profile: " +
                                      (read.problem.empty() ? file_.string() : read.problem));
    return FromJson(QByteArray::fromStdString(read.bytes), file_);
}

void ApplicationStore::Update(const std::function<void(ApplicationStateData&)>& change) {
    std::error_code ec;
    // An error creating the folder is not reported at this step.
    std::filesystem::create_directories(file_.parent_path(), ec);
    FileLock lock(file_.string() + ".lock");
    std::string error;
    // A program that keeps the profile (stopped in a debugger, hung) must
    // not hold every other one up without a word.
    if (!lock.LockWithin(lockWait_, &error)) Fail(errors::kFileAccess, "Cannot lock the application profile: " + error);
    // Load runs only once the lock is held, so the change applies to the latest contents. An
    // exception from Load, change or the size check leaves the file unwritten.
    ApplicationStateData d = Load();
    change(d);
    const QByteArray json = ToJson(d);
    // The bound is the same one Load passes to ReadRegularFile, so this never writes a file that
    // readers would refuse as TooLarge.
    if (static_cast<std::size_t>(json.size()) > kMaxProfileBytes)
        Fail(errors::kFileAccess, "Cannot write the application profile " + file_.string() + ": it would hold " +
                                      std::to_string(json.size()) + " bytes, more than the " +
                                      std::to_string(kMaxProfileBytes) + " the programs read; it was left as it was");
    if (!WriteFileAtomically(file_.string(), json.toStdString(), &error))
        Fail(errors::kFileAccess, "Cannot write the application profile: " + error);
}

// ---- command bar controls ----

ControlState CommandBarControl::Get() const {
    // Each getter loads and parses the file once and returns a copy, so it reflects the file at
    // the moment of the call.
    ApplicationStateData d = store_->Load();
    return FindControl(d, bar_, index_);
}

template <class F>
void CommandBarControl::Change(F&& f) {
    // FindControl runs inside the update, so a bar deleted or a control removed since the handle
    // was made fails at this point, not earlier.
    store_->Update([&](ApplicationStateData& d) { f(FindControl(d, bar_, index_)); });
}

std::string CommandBarControl::Caption() const { return Get().caption; }
void CommandBarControl::SetCaption(const std::string& t) {
    Change([&](ControlState& c) { c.caption = t; });
}
std::string CommandBarControl::OnAction() const { return Get().onAction; }
void CommandBarControl::SetOnAction(const std::string& m) {
    Change([&](ControlState& c) { c.onAction = m; });
}
std::string CommandBarControl::ToolTipText() const { return Get().toolTipText; }
void CommandBarControl::SetToolTipText(const std::string& t) {
    Change([&](ControlState& c) { c.toolTipText = t; });
}
bool CommandBarControl::Visible() const { return Get().visible; }
void CommandBarControl::SetVisible(bool v) {
    Change([&](ControlState& c) { c.visible = v; });
}
bool CommandBarControl::Enabled() const { return Get().enabled; }
void CommandBarControl::SetEnabled(bool v) {
    Change([&](ControlState& c) { c.enabled = v; });
}

int CommandBarControls::Count() const {
    ApplicationStateData d = store_->Load();
    CommandBarState* b = FindBar(d, bar_);
    if (!b) NoBar(bar_);
    return static_cast<int>(b->controls.size());
}

CommandBarControl CommandBarControls::Item(int index) const {
    ApplicationStateData d = store_->Load();
    // The lookup only checks the index now. The handle keeps the bar and index, so it follows
    // whatever control sits at that index later.
    FindControl(d, bar_, index);
    return CommandBarControl(store_, bar_, index);
}

CommandBarControl CommandBarControls::Add(const std::string& caption) {
    // The callback sets index to the new control's 1-based position, and it is read after Update
    // returns.
    int index = 0;
    store_->Update([&](ApplicationStateData& d) {
        CommandBarState* b = FindBar(d, bar_);
        if (!b) NoBar(bar_);
        ControlState c;
        c.caption = caption;
        b->controls.push_back(c);
        index = static_cast<int>(b->controls.size());
    });
    return CommandBarControl(store_, bar_, index);
}

// ---- command bars ----

bool CommandBar::Visible() const {
    ApplicationStateData d = store_->Load();
    CommandBarState* b = FindBar(d, name_);
    if (!b) NoBar(name_);
    return b->visible;
}

void CommandBar::SetVisible(bool visible) {
    store_->Update([&](ApplicationStateData& d) {
        CommandBarState* b = FindBar(d, name_);
        if (!b) NoBar(name_);
        b->visible = visible;
    });
}

void CommandBar::Delete() {
    store_->Update([&](ApplicationStateData& d) {
        CommandBarState* b = FindBar(d, name_);
        if (!b) NoBar(name_);
        // The pointer difference turns the found element back into a position for erase.
        d.commandBars.erase(d.commandBars.begin() + (b - d.commandBars.data()));
    });
}

int CommandBars::Count() const { return static_cast<int>(store_->Load().commandBars.size()); }

CommandBar CommandBars::Item(int index) const {
    ApplicationStateData d = store_->Load();
    if (index < 1 || index > static_cast<int>(d.commandBars.size()))
        Fail(errors::kBadIndex, "Invalid index: no command bar " + std::to_string(index));
    // The handle keeps the bar's name, not the index, so it still finds the bar if bars before it
    // are removed.
    return CommandBar(store_, d.commandBars[static_cast<std::size_t>(index - 1)].name);
}

CommandBar CommandBars::Item(const std::string& name) const {
    ApplicationStateData d = store_->Load();
    CommandBarState* b = FindBar(d, name);
    if (!b) NoBar(name);
    // The handle takes the name as stored, not the caller's spelling.
    return CommandBar(store_, b->name);
}

CommandBar CommandBars::Add(const std::string& name) {
    if (name.empty()) Fail(errors::kInvalidArgument, "A command bar needs a name");
    store_->Update([&](ApplicationStateData& d) {
        if (FindBar(d, name)) Fail(errors::kInvalidArgument, "A command bar named \"" + name + "\" already exists");
        // A new bar is visible and has no controls and no extra stored fields.
        d.commandBars.push_back({name, true, {}, {}});
    });
    return CommandBar(store_, name);
}

int CommandBars::DeleteWhere(const std::function<bool(const std::string& name)>& match) {
    // Nothing to delete leaves the file as it was.
    const ApplicationStateData now = store_->Load();
    // No match means Update is never called, so no lock is taken and no write happens.
    if (std::none_of(now.commandBars.begin(), now.commandBars.end(),
                     [&](const CommandBarState& b) { return match(b.name); }))
        return 0;
    int deleted = 0;
    // The match runs again under the lock, and the count reflects the file as actually changed,
    // which another program may have altered since the check above.
    store_->Update([&](ApplicationStateData& d) {
        const auto kept = std::remove_if(d.commandBars.begin(), d.commandBars.end(),
                                         [&](const CommandBarState& b) { return match(b.name); });
        deleted = static_cast<int>(d.commandBars.end() - kept);
        d.commandBars.erase(kept, d.commandBars.end());
    });
    return deleted;
}

// ---- add-ins ----

AddInState* AddIn::Resolve(ApplicationStateData& d) const {
    // Tries the remembered index first, but only if its name matches exactly. Then it tries an
    // exact name search, and finally a case-insensitive one. Among add-ins whose names differ only
    // in case, the exact match is chosen.
    if (index_ >= 1 && index_ <= static_cast<int>(d.addIns.size()) &&
        d.addIns[static_cast<std::size_t>(index_ - 1)].name == name_)
        return &d.addIns[static_cast<std::size_t>(index_ - 1)];
    for (AddInState& a : d.addIns)
        if (a.name == name_) return &a;
    return FindAddIn(d, name_);
}

std::string AddIn::FullName() const {
    ApplicationStateData d = store_->Load();
    AddInState* a = Resolve(d);
    if (!a) Fail(errors::kApplication, "The add-in \"" + name_ + "\" is not listed");
    return a->fullName;
}

bool AddIn::Installed() const {
    ApplicationStateData d = store_->Load();
    AddInState* a = Resolve(d);
    if (!a) Fail(errors::kApplication, "The add-in \"" + name_ + "\" is not listed");
    return a->installed;
}

void AddIn::SetInstalled(bool installed) {
    store_->Update([&](ApplicationStateData& d) {
        AddInState* a = Resolve(d);
        if (!a) Fail(errors::kApplication, "The add-in \"" + name_ + "\" is not listed");
        a->installed = installed;
    });
}

int AddIns::Count() const { return static_cast<int>(store_->Load().addIns.size()); }

AddIn AddIns::Item(int index) const {
    ApplicationStateData d = store_->Load();
    if (index < 1 || index > static_cast<int>(d.addIns.size()))
        Fail(errors::kBadIndex, "Invalid index: no add-in " + std::to_string(index));
    // The handle keeps both name and index, so Resolve can pick this very entry among several with
    // the same name.
    return AddIn(store_, d.addIns[static_cast<std::size_t>(index - 1)].name, index);
}

AddIn AddIns::Item(const std::string& name) const {
    ApplicationStateData d = store_->Load();
    AddInState* a = FindAddIn(d, name);
    if (!a) Fail(errors::kBadIndex, "No add-in named \"" + name + "\"");
    // No index is kept here, so Resolve finds the entry by name alone.
    return AddIn(store_, a->name);
}

// Returns how many matching add-ins changed from installed to uninstalled. When nothing matches,
// the file is not touched.
int AddIns::UninstallWhere(const std::function<bool(const std::string& name)>& match) {
    const ApplicationStateData now = store_->Load();
    if (std::none_of(now.addIns.begin(), now.addIns.end(), [&](const AddInState& a) { return match(a.name); }))
        return 0;
    int matched = 0;
    store_->Update([&](ApplicationStateData& d) {
        for (auto& a : d.addIns)
            if (match(a.name)) {
                // Only add-ins that were installed are counted, though every match is set to
                // false.
                if (a.installed) ++matched;
                a.installed = false;
            }
    });
    return matched;
}

AddIn AddIns::Add(const std::string& path) {
    // The add-in name is the path's file name: "/x/y/tool.xla" gives "tool.xla". A path ending in
    // a separator gives an empty name and fails.
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.empty()) Fail(errors::kInvalidArgument, "An add-in needs a file name");
    std::string listed;
    store_->Update([&](ApplicationStateData& d) {
        // An add-in already listed under this name, in any case, is returned as listed. Its full
        // name and install state stay unchanged, and new entries start uninstalled.
        if (AddInState* a = FindAddIn(d, name)) {
            listed = a->name;
            return;
        }
        d.addIns.push_back({name, path, false, {}});
        listed = name;
    });
    return AddIn(store_, listed);
}

}  // namespace sheet
