#include "app/common/colortagbox.h"

#include "localize/localizedstring.h"
#include "localize/relocalization.h"

#include <QPainter>
#include <QPixmap>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<QRgb, 7> colors{0xe5484d, 0xf4892f, 0xf2c94c, 0x45a557, 0x3b82f6, 0x9b5de5, 0x8e8e93};
constexpr std::array<QStringView, 8> nameKeys{
    localizationKey(u"COLOR_TAG_RED"),    localizationKey(u"COLOR_TAG_ORANGE"),
    localizationKey(u"COLOR_TAG_YELLOW"), localizationKey(u"COLOR_TAG_GREEN"),
    localizationKey(u"COLOR_TAG_BLUE"),   localizationKey(u"COLOR_TAG_PURPLE"),
    localizationKey(u"COLOR_TAG_GRAY"),   localizationKey(u"COLOR_TAG_NONE")};

QIcon dotIcon(const QColor &color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    if (color.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(color.darker(130));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(4.5, 4.5, 23, 23));
    }
    return QIcon(pixmap);
}

} // namespace

ColorTagBox::ColorTagBox(QWidget *parent) : QComboBox(parent)
{
    for (qint64 tag = 0; tag <= noColor; ++tag)
        addItem(dotIcon(color(tag)), QString(), tag);
    relocalization::subscribe(*this, [this] {
        for (int i = 0; i < count(); ++i)
            setItemText(i, colorName(itemData(i).toLongLong()));
    });
}

qint64 ColorTagBox::colorTag() const
{
    return currentData().toLongLong();
}

void ColorTagBox::setColorTag(qint64 tag)
{
    setCurrentIndex(int(tag >= 0 && tag < noColor ? tag : noColor));
}

QColor ColorTagBox::color(qint64 tag)
{
    return tag >= 0 && tag < qint64(colors.size()) ? QColor(colors[std::size_t(tag)]) : QColor();
}

QString ColorTagBox::colorName(qint64 tag)
{
    const std::size_t index = tag >= 0 && tag < noColor ? std::size_t(tag) : std::size_t(noColor);
    return localizedString(nameKeys[index].toString());
}
