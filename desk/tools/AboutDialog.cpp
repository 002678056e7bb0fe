/*
 * Builds an About dialog with two tabs: one shows the icon, title, version, notice and the maker's
 * address drawn as a plain label, the other a language list. The address works as a link through
 * an event filter on its label, which switches the cursor over it and calls the injected opener on
 * a left press; OpenInBrowser wraps QDesktopServices for use as that opener. A language picked in
 * the list is only remembered and is applied in done(), so it counts however the dialog closes.
 */
#include "desk/tools/AboutDialog.h"

#include "desk/app/LanguageText.h"
#include "desk/panel/PanelArt.h"
#include "desk/tools/AboutModel.h"
#include "platform/ui/WidgetHelpers.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace desk::tools {

namespace {

using ui::Named;
// Uses the view's size rather than a terminating zero, since a string_view need not have one; the
// text is read as UTF-8.
QString ToQ(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

// False when no handler could open the URL.
bool AboutDialog::OpenInBrowser(const QUrl& url) { return QDesktopServices::openUrl(url); }

QFont AboutDialog::TitleFont() {
    QFont font(QStringLiteral("Times New Roman"));
    // Pixel size, not point size, so the title's height does not follow the screen's DPI setting.
    font.setPixelSize(20);
    font.setWeight(QFont::Black);
    font.setStyleHint(QFont::TypeWriter);  // the modern, fixed-pitch family
    font.setFixedPitch(true);
    return font;
}

AboutDialog::AboutDialog(QWidget* parent, UrlOpener opener)
    : QDialog(parent), opener_(std::move(opener)), rememberedCursor_(cursor()) {
    setObjectName("AboutDialog");
    setWindowTitle(ToQ(kAboutCaption));
    // The texts are read once, so the tabs and button keep the current language even after another
    // is picked; done() applies the choice.
    const AboutTexts texts = AboutTextsNow();

    ui_.tabs = Named<QTabWidget>(this, "tabs");
    ui_.aboutPage = Named<QWidget>(ui_.tabs, "aboutPage");
    ui_.iconLabel = Named<QLabel>(ui_.aboutPage, "iconLabel");
    ui_.iconLabel->setPixmap(panel::ProgramIcon().pixmap(32, 32));
    ui_.titleLabel = Named<QLabel>(ui_.aboutPage, "titleLabel");
    ui_.titleLabel->setFont(TitleFont());
    ui_.titleLabel->setText(ToQ(kAboutTitle));
    ui_.versionLabel = Named<QLabel>(ui_.aboutPage, "versionLabel");
    ui_.versionLabel->setText(ToQ(kAboutVersion) + "\n\n" + ToQ(kSupportedSystems));
    ui_.noticeLabel = Named<QLabel>(ui_.aboutPage, "noticeLabel");
    ui_.noticeLabel->setText(ToQ(kNotice));
    ui_.noticeLabel->setWordWrap(true);
    ui_.linkLabel = Named<QLabel>(ui_.aboutPage, "linkLabel");
    ui_.linkLabel->setText(ToQ(kMakerAddress));
    // The label only looks like a link; eventFilter below does the clicking.
    ui_.linkLabel->setStyleSheet("color: #0645ad; text-decoration: underline;");
    // A fixed size keeps the label as wide as its text, so the hit area covers the text and not
    // the whole column.
    ui_.linkLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without mouse tracking, MouseMove would arrive only while a button is held, and the cursor
    // would not change on hover.
    ui_.linkLabel->setMouseTracking(true);
    ui_.linkLabel->installEventFilter(this);

    auto* aboutLayout = new QHBoxLayout(ui_.aboutPage);
    aboutLayout->addWidget(ui_.iconLabel, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->addWidget(ui_.titleLabel);
    column->addWidget(ui_.versionLabel);
    column->addWidget(ui_.noticeLabel);
    column->addWidget(ui_.linkLabel);
    column->addStretch(1);
    aboutLayout->addLayout(column, 1);

    ui_.languagePage = Named<QWidget>(ui_.tabs, "languagePage");
    ui_.languageList = Named<QComboBox>(ui_.languagePage, "languageList");
    for (std::string_view line : kLanguageLines) ui_.languageList->addItem(ToQ(line));
    // The list's order is that of kLanguageLines, which LineOfLanguage and LanguageOfLine must
    // match.
    ui_.languageList->setCurrentIndex(LineOfLanguage(LanguageName()));
    auto* languageLayout = new QVBoxLayout(ui_.languagePage);
    languageLayout->addWidget(ui_.languageList);
    languageLayout->addStretch(1);
    connect(ui_.languageList, &QComboBox::activated, this,
            [this](int line) { chosenLanguage_ = LanguageOfLine(line); });

    ui_.tabs->addTab(ui_.aboutPage, ToQ(texts.aboutTab));
    ui_.tabs->addTab(ui_.languagePage, ToQ(texts.languageTab));

    ui_.okButton = Named<QPushButton>(this, "okButton");
    ui_.okButton->setText(ToQ(texts.ok));
    ui_.okButton->setDefault(true);
    connect(ui_.okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.tabs, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ui_.okButton);
    layout->addLayout(bottom);
    resize(480, 300);
}

QRect AboutDialog::linkRect() const {
    // The label's rectangle in the dialog's coordinates, the space LinkHit compares in.
    return QRect(ui_.linkLabel->mapTo(this, QPoint(0, 0)), ui_.linkLabel->size());
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_.linkLabel) {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The event's position is relative to the label and is mapped the same way: a label at
            // (60, 120) of size 200x16 with the pointer at (10, 5) gives (70, 125), inside the
            // rectangle.
            const bool inside = LinkHit(linkRect(), ui_.linkLabel->mapTo(this, mouse->position().toPoint()));
            ui_.linkLabel->setCursor(inside ? QCursor(Qt::PointingHandCursor) : rememberedCursor_);
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                LinkHit(linkRect(), ui_.linkLabel->mapTo(this, mouse->position().toPoint())))
                opener_(QUrl(ToQ(kMakerAddress)));
        }
    }
    // Events are passed on, never swallowed, so the label still gets its own handling.
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::done(int result) {
    // The language list's choice counts however the dialog is closed; the
    // panel applies it once the dialog is gone.
    if (chosenLanguage_) SetLanguageName(*chosenLanguage_);
    // accept() and reject(), and so the OK button, Escape and the window's close button, all end
    // here.
    QDialog::done(result);
}

} // namespace desk::tools
