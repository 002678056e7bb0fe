// The widgets a program showed at start, built by a plain Qt Widgets program
// and shown: the anchor that does the same work through the same library,
// without the program's own logic. It reads what RV_STARTUP_WIDGETS wrote
// (see desk/rvdesk/StartupWidgetTree.h), places each standard widget where the
// program had its own, with its font and texts, and is stamped by the same
// probe once painted.
//
//   bench_plain_widgets_window TREE.json
#include "desk/rvdesk/StartupStamp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

QStringList texts(const QJsonObject& o) {
    QStringList list;
    for (const QJsonValue& v : o["items"].toArray()) list << v.toString();
    return list;
}

QWidget* make(const QJsonObject& o, QWidget* parent) {
    const QString kind = o["kind"].toString(), text = o["text"].toString();
    QWidget* w = nullptr;
    if (kind == "label") w = new QLabel(text, parent);
    else if (kind == "lineedit") w = new QLineEdit(text, parent);
    else if (kind == "pushbutton") w = new QPushButton(text, parent);
    else if (kind == "toolbutton") {
        auto* b = new QToolButton(parent);
        b->setText(text);
        w = b;
    } else if (kind == "radiobutton") w = new QRadioButton(text, parent);
    else if (kind == "checkbox") w = new QCheckBox(text, parent);
    else if (kind == "groupbox") w = new QGroupBox(text, parent);
    else if (kind == "combobox") {
        auto* combo = new QComboBox(parent);
        combo->addItems(texts(o));
        combo->setCurrentIndex(o["current"].toInt());
        w = combo;
    } else if (kind == "listwidget") {
        auto* list = new QListWidget(parent);
        list->addItems(texts(o));
        w = list;
    } else if (kind == "frame") {
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(o["frame"].toInt());
        w = frame;
    } else if (kind == "menubar") {
        auto* bar = new QMenuBar(parent);
        for (const QString& title : texts(o)) bar->addMenu(title);
        w = bar;
    } else if (kind == "toolbar") {
        auto* bar = new QToolBar(parent);
        const int side = o["icon"].toInt();
        bar->setIconSize(QSize(side, side));
        bar->setToolButtonStyle(static_cast<Qt::ToolButtonStyle>(o["style"].toInt()));
        bar->setMovable(o["movable"].toBool());
        QPixmap picture(side, side);
        picture.fill(Qt::darkGreen);
        for (const QString& title : texts(o)) {
            if (title.isEmpty()) bar->addSeparator();
            else bar->addAction(QIcon(picture), title);
        }
        w = bar;
    } else if (kind == "statusbar") w = new QStatusBar(parent);
    else w = new QWidget(parent);

    const QJsonObject f = o["font"].toObject();
    QFont font(f["family"].toString());
    font.setPixelSize(f["px"].toInt());
    font.setBold(f["bold"].toBool());
    font.setItalic(f["italic"].toBool());
    if (font != w->font()) w->setFont(font);
    w->setGeometry(o["x"].toInt(), o["y"].toInt(), o["w"].toInt(), o["h"].toInt());
    for (const QJsonValue& child : o["children"].toArray()) make(child.toObject(), w);
    return w;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_plain_widgets_window TREE.json\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_plain_widgets_window: cannot read %s\n", argv[1]);
        return 1;
    }
    // A list that cannot be read must not turn into an empty window: the
    // comparison would then time next to nothing.
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || root["children"].toArray().isEmpty()) {
        std::fprintf(stderr, "bench_plain_widgets_window: %s holds no widget list (%s)\n", argv[1],
                     qPrintable(parseError.errorString()));
        return 1;
    }
    // A main window gets its bars and central widget back in their places
    // (its layout, and the style's drawing of bars in a main window, are part
    // of the work); any other window holds its widgets where they were.
    std::unique_ptr<QWidget> window;
    if (root["kind"].toString() == "mainwindow") {
        auto mainWindow = std::make_unique<QMainWindow>();
        for (const QJsonValue& value : root["children"].toArray()) {
            const QJsonObject child = value.toObject();
            const QString kind = child["kind"].toString();
            QWidget* w = make(child, nullptr);
            if (kind == "menubar") mainWindow->setMenuBar(static_cast<QMenuBar*>(w));
            else if (kind == "toolbar") mainWindow->addToolBar(static_cast<QToolBar*>(w));
            else if (kind == "statusbar") mainWindow->setStatusBar(static_cast<QStatusBar*>(w));
            else if (child["central"].toBool()) mainWindow->setCentralWidget(w);
            else w->setParent(mainWindow.get());
        }
        window = std::move(mainWindow);
    } else {
        window = std::make_unique<QWidget>();
        for (const QJsonValue& child : root["children"].toArray()) make(child.toObject(), window.get());
    }
    window->resize(root["width"].toInt(), root["height"].toInt());
    desk::StartupStamp stamp(*window);
    window->show();
    stamp.arm();
    return app.exec();
}
