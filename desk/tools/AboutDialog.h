#pragma once
// The About dialog: the program's title, version, notice and the maker's
// address, which opens in the browser when clicked strictly inside its label;
// a second tab holds the language list, whose choice becomes the current
// language when the dialog closes. Created for each opening.
#include <QDialog>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace desk::tools {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    using UrlOpener = std::function<bool(const QUrl&)>;
    static bool OpenInBrowser(const QUrl& url);

    explicit AboutDialog(QWidget* parent = nullptr, UrlOpener opener = OpenInBrowser);

    struct Controls {
        QTabWidget* tabs = nullptr;
        QWidget* aboutPage = nullptr;
        QLabel* iconLabel = nullptr;
        QLabel* titleLabel = nullptr;
        QLabel* versionLabel = nullptr;
        QLabel* noticeLabel = nullptr;
        QLabel* linkLabel = nullptr;
        QWidget* languagePage = nullptr;
        QComboBox* languageList = nullptr;
        QPushButton* okButton = nullptr;
    };
    const Controls& controls() const { return ui_; }

    // The title font: Times New Roman, 20 pixels high, heavy, fixed pitch.
    static QFont TitleFont();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect linkRect() const;

    UrlOpener opener_;
    QCursor rememberedCursor_;
    std::optional<std::string> chosenLanguage_;
    Controls ui_;
};

} // namespace desk::tools
