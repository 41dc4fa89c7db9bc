#include "statuspanel.h"
#include "textshape.h"

#include <QPainter>

namespace tv {

namespace {
constexpr int kMargin = 2;  // between the text and the panel's sides, as a label in a bar keeps
} // namespace

StatusPanel::StatusPanel(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusPanel::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    update();
}

QSize StatusPanel::sizeHint() const { return {minimumWidth(), fontMetrics().height() + 2 * kMargin}; }

void StatusPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Opaque: a new text repaints the panel alone, not the bar beneath it.
    p.fillRect(rect(), palette().window());
    if (text_.isEmpty()) return;
    const QRect box = rect().adjusted(kMargin, 0, -kMargin, 0);
    p.setPen(palette().color(QPalette::WindowText));
    // Shaped as the lists' cells are, and cut the same way: laying a text out for a rectangle
    // costs several times as much, and a view switch writes two panels.
    const QFontMetrics fm = fontMetrics();
    const ShapedLine shaped = ShapeLine(font(), fm, text_);
    const CutLine cut = shaped.run.isEmpty() || shaped.width <= box.width()
                            ? CutLine{}
                            : CutLineWithEllipsis(font(), shaped, text_, true, box.width());
    if (shaped.run.isEmpty() || (shaped.width > box.width() && !cut.found)) {
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text_, Qt::ElideRight, box.width()));
        return;
    }
    const QPointF baseline(box.left(), box.top() + (box.height() - fm.height()) / 2 + fm.ascent());
    DrawShapedLine(&p, baseline, shaped, shaped.width > box.width() ? &cut : nullptr);
}

} // namespace tv
