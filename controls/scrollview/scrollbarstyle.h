#pragma once

// The style the owner-drawn controls' scroll bars are painted with: the application's own
// style, each look painted in pieces, so that no fill of it waits for Qt's pool of threads (see
// paintInPieces); a look painted a second time is kept and drawn from that painting while the
// bar stays as it was painted.

#include "platform/gui/paintbands.h"

#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>

class QStyle;

namespace vantile {

// Shared by all scroll bars; it lives as long as the application.
QStyle* ScrollBarStyle();

// How many times the style painted a bar's look (not drawn from an earlier painting), and how
// many of those it painted ahead.
int ScrollBarLooksPainted();
int ScrollBarLooksPaintedAhead();

// A scroll bar painted with ScrollBarStyle(). A wide bar's look takes a thread of Qt's pool a
// few hundred microseconds to paint (see paintInPieces): as its window sets out to paint, or
// as its owner settled it (PaintAhead), a wide bar whose look changed is painted ahead on that
// thread while the window's thread goes on, and the bar's own painting draws what was painted.
class StyledScrollBar : public QScrollBar {
public:
    explicit StyledScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    // The option the bar is painted with while nothing of it is pressed or under the mouse.
    QStyleOptionSlider lookOption() const;
    // Paints a changed look ahead now: its owner has set the bar's range and place for its
    // window's next painting, which may come a good while later.
    void PaintAhead();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // By the style, if the bar has ours; `settled`: its owner asks (see PaintAhead).
    void paintAhead(bool settled);

    QPointer<QWidget> window_;  // whose paintings the bar watches for
};

// The height of the bands a tall scroll bar is painted in, and its look drawn in: Qt 6 keeps a
// fill of fewer than 96 scan lines on the painting thread.
constexpr int kScrollBarBand = tv::kPaintBand;

} // namespace vantile
