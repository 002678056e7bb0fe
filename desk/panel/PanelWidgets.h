#pragma once
// Two small widgets of the panel: a colour swatch, and the text of a reading
// display that never grows its window for an absurdly long number but cuts
// it with an ellipsis instead.
#include <QColor>
#include <QString>
#include <QWidget>

namespace desk::panel {

class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return colour_; }
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

class DisplayText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    // `widthInCharacters` of the font's digits are always room enough.
    DisplayText(int widthInCharacters, Qt::Alignment alignment, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setTextColour(const QColor& colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int widthInCharacters_;
    Qt::Alignment alignment_;
    QString text_;
    QColor colour_;
};

} // namespace desk::panel
