#pragma once

// StatusPanel: one panel of a status bar. It shows a text in a place of its own, cut to its
// width; the text changes without moving anything: unlike a label, which asks its bar to lay
// itself out again for every new text (and would widen the window's least width for a long
// one), a panel only paints itself again.

#include <QWidget>

namespace tv {

class StatusPanel : public QWidget {
public:
    explicit StatusPanel(const QString& text = QString(), QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    // As wide as its least width (a stretching panel gets the rest of the bar), as high as
    // a line of its font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString text_;
};

} // namespace tv
