#pragma once
// What a window shows, written for the start-up benchmark: every visible
// widget with its kind, place, font and texts, as JSON, so a plain Qt program
// can build the same widgets and be timed beside the program that showed them.
//
//   {"width":W,"height":H,"font":{...},"widgets":[
//     {"kind":"label","x":..,"y":..,"w":..,"h":..,"font":{"family":..,"px":..,"bold":..},
//      "text":"...","items":["..."],"children":[...]}, ...]}
//
// A main window's bars and central widget are marked as such, so they can be
// put in a main window again.
//
// Kinds are the standard widgets a plain program would use for the same
// thing; a widget of the program's own (a painted button, a reading's text,
// the graph) is written as the standard widget it stands in for, or as
// "plain" (an empty widget of its size) when none does.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace desk {

namespace startup_tree {

inline QJsonObject fontOf(const QFont& font) {
    QFontInfo info(font);
    return {{"family", info.family()}, {"px", info.pixelSize()}, {"bold", font.bold()}, {"italic", font.italic()}};
}

inline QString kindOf(const QWidget& w) {
    if (qobject_cast<const QMainWindow*>(&w)) return "mainwindow";
    if (qobject_cast<const QMenuBar*>(&w)) return "menubar";
    if (qobject_cast<const QToolBar*>(&w)) return "toolbar";
    if (qobject_cast<const QStatusBar*>(&w)) return "statusbar";
    if (qobject_cast<const QLabel*>(&w)) return "label";
    if (qobject_cast<const QLineEdit*>(&w)) return "lineedit";
    if (qobject_cast<const QComboBox*>(&w)) return "combobox";
    if (qobject_cast<const QRadioButton*>(&w)) return "radiobutton";
    if (qobject_cast<const QCheckBox*>(&w)) return "checkbox";
    if (qobject_cast<const QToolButton*>(&w)) return "toolbutton";
    if (qobject_cast<const QAbstractButton*>(&w)) return "pushbutton";  // the painted buttons too
    if (qobject_cast<const QListWidget*>(&w)) return "listwidget";
    if (qobject_cast<const QGroupBox*>(&w)) return "groupbox";
    if (qobject_cast<const QFrame*>(&w)) return "frame";
    // A widget of the program's own that shows a text is what a label shows.
    if (w.metaObject()->indexOfProperty("text") >= 0) return "label";
    return "plain";
}

inline QJsonObject describe(const QWidget& w) {
    const QString kind = kindOf(w);
    QJsonObject o{{"kind", kind},       {"x", w.x()}, {"y", w.y()}, {"w", w.width()}, {"h", w.height()},
                  {"font", fontOf(w.font())}};
    QJsonArray items;
    if (auto* label = qobject_cast<const QLabel*>(&w)) o["text"] = label->text();
    else if (kind == "label") o["text"] = w.property("text").toString();
    else if (auto* edit = qobject_cast<const QLineEdit*>(&w)) o["text"] = edit->text();
    else if (auto* combo = qobject_cast<const QComboBox*>(&w)) {
        for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
        o["current"] = combo->currentIndex();
    } else if (auto* button = qobject_cast<const QAbstractButton*>(&w)) o["text"] = button->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(&w)) o["text"] = group->title();
    else if (auto* list = qobject_cast<const QListWidget*>(&w)) {
        for (int i = 0; i < list->count(); ++i) items.append(list->item(i)->text());
    } else if (kind == "frame") {
        o["frame"] = static_cast<const QFrame&>(w).frameStyle();
    } else if (auto* bar = qobject_cast<const QMenuBar*>(&w)) {
        for (QAction* a : bar->actions()) items.append(a->text());
    } else if (auto* bar = qobject_cast<const QToolBar*>(&w)) {
        for (QAction* a : bar->actions()) items.append(a->isSeparator() ? QString() : a->text());
        o["icon"] = bar->iconSize().width();
        o["style"] = static_cast<int>(bar->toolButtonStyle());
        o["movable"] = bar->isMovable();
    }
    if (!items.isEmpty()) o["items"] = items;
    // Bars and views make their own inner widgets from what is written above.
    const bool ownsInside = kind == "menubar" || kind == "toolbar" || kind == "combobox" || kind == "listwidget" ||
                            kind == "lineedit" || kind == "statusbar";
    if (!ownsInside) {
        QJsonArray children;
        const auto* mainWindow = qobject_cast<const QMainWindow*>(&w);
        for (QObject* child : w.children()) {
            auto* cw = qobject_cast<QWidget*>(child);
            if (!cw || !cw->isVisible() || cw->isWindow()) continue;
            QJsonObject c = describe(*cw);
            if (mainWindow && cw == mainWindow->centralWidget()) c["central"] = true;
            children.append(c);
        }
        if (!children.isEmpty()) o["children"] = children;
    }
    return o;
}

}  // namespace startup_tree

// Writes `window`'s visible widgets to `path`; false when the file cannot be written.
inline bool WriteStartupWidgetTree(const QWidget& window, const QString& path) {
    QJsonObject root = startup_tree::describe(window);
    root["width"] = window.width();
    root["height"] = window.height();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) > 0;
}

}  // namespace desk
