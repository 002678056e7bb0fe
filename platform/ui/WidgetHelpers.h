#pragma once
// Small helpers the dialogs share when they build their widgets.
#include <QGuiApplication>
#include <QString>
#include <QWidget>

#include <string>

namespace ui {

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// Shows the wait cursor for as long as it lives.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A new child widget whose objectName is `name`, so tests can find it.
template <typename Widget>
Widget* Named(QWidget* parent, const char* name) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace ui
