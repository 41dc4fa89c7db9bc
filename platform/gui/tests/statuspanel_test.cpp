// A status panel's new text is painted in the panel's place: the bar is not laid out again,
// and no text, however long, widens the window.

#include "platform/gui/statuspanel.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <gtest/gtest.h>

using namespace tv;

namespace {

class LayoutRequests : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

// The columns of `image` that hold dark (text) pixels.
QRect ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(StatusPanel, ANewTextRepaintsThePanelOnly)
{
    QWidget bar;
    auto* layout = new QHBoxLayout(&bar);
    auto* count = new StatusPanel(QString(), &bar);
    count->setMinimumWidth(80);
    auto* info = new StatusPanel(QStringLiteral("No database"), &bar);
    layout->addWidget(count);
    layout->addWidget(info, 1);
    bar.resize(300, 30);
    bar.show();
    QApplication::processEvents();
    const QRect countPlace = count->geometry(), infoPlace = info->geometry();
    const QSize least = bar.minimumSizeHint();
    LayoutRequests requests;
    bar.installEventFilter(&requests);

    count->setText(QStringLiteral("Dateien: 1000000/1000000"));
    info->setText(QString(400, u'W'));
    QApplication::processEvents();

    EXPECT_EQ(count->text(), QStringLiteral("Dateien: 1000000/1000000"));
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(count->geometry(), countPlace);
    EXPECT_EQ(info->geometry(), infoPlace);
    EXPECT_EQ(bar.minimumSizeHint(), least);
    // The long text is cut inside its panel.
    const QRect shown = ink(info->grab().toImage());
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_LT(shown.right(), info->width());
    EXPECT_FALSE(ink(count->grab().toImage()).isEmpty());
}

} // namespace
