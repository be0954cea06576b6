/*
 * Fills a combo box with one item per colour tag from 0 to noColor, each showing a drawn dot and
 * holding its tag as item data. The item texts are rebuilt on every re-localisation. Because item
 * i holds tag i, setting selects by index and reading takes the item data.
 */
#include "app/common/colortagbox.h"

#include "localize/relocalization.h"
#include "manage/colortags.h"

#include <QPainter>
#include <QPixmap>

namespace {

QIcon dotIcon(const QColor &color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    // An invalid colour leaves the icon fully transparent, with no dot.
    if (color.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(color.darker(130));
        painter.setBrush(color);
        // The 4.5 offset puts the one-pixel outline on pixel centres, so the 23-pixel circle sits
        // crisply inside the 32-pixel square.
        painter.drawEllipse(QRectF(4.5, 4.5, 23, 23));
    }
    return QIcon(pixmap);
}

} // namespace

ColorTagBox::ColorTagBox(QWidget *parent) : QComboBox(parent)
{
    for (qint64 tag = 0; tag <= noColor; ++tag)
        addItem(dotIcon(colorTagColor(tag)), QString(), tag);
    relocalization::subscribe(*this, [this] {
        for (int i = 0; i < count(); ++i)
            setItemText(i, relocalization::setBaseText(
                               *this, relocalization::indexedKey(relocalization::titleFormat, i).constData(),
                               colorTagNameBase(itemData(i))));
    });
}

qint64 ColorTagBox::colorTag() const
{
    return currentData().toLongLong();
}

void ColorTagBox::setColorTag(qint64 tag)
{
    // Any tag outside 0 … 6 selects the no-colour item: -1 or 12 both give index 7.
    setCurrentIndex(int(tag >= 0 && tag < noColor ? tag : noColor));
}
