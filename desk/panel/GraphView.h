#pragma once
// The trend graph on screen: the graph picture with a strip at its left edge
// where each shown trace's marker sits at the height of its centre line.
#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>

namespace desk::panel {

struct TraceMarkerView {
    bool visible = false;
    int position = 0;    // pixels from the graph's top
    QColor colour;
    bool secondary = false;
};

class GraphView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripWidth = 20;
    static constexpr int kFrame = 1;

    explicit GraphView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    void setMarkers(const std::array<TraceMarkerView, 8>& markers);
    const QImage& picture() const { return picture_; }
    // Where the graph picture sits inside this widget.
    QRect graphRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    std::array<TraceMarkerView, 8> markers_{};
};

} // namespace desk::panel
