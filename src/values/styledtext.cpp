/*
 * Restyles a cloned document run by run: runsOf records each fragment's position, length and fully
 * resolved font, fontInFamily builds a face in the new family that keeps that run's size, weight,
 * style and stretch, and restyled merges it into the copy together with a translucent colour. The
 * three public variants differ only in the colour they pass. heightForWidth measures its own
 * clone, so the caller's margin and text width are left as they were.
 */
#include "values/styledtext.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>

#include <vector>

namespace {

// Alpha applied to every colour passed to restyled, whatever alpha the colour had.
constexpr qreal restyledTextOpacity = 0.725;

struct Run
{
    int position;
    int length;
    QFont font;
};

std::vector<Run> runsOf(const QTextDocument &text)
{
    std::vector<Run> runs;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment run = fragment.fragment();
            // A run states only what differs from the document's default font.
            runs.push_back(
                {run.position(), run.length(), run.charFormat().font().resolve(text.defaultFont())});
        }
    }
    return runs;
}

// Only the properties set here are written to the run, so underline and the like stay as they
// were: they are not part of the font's face.
QFont fontInFamily(const QFont &family, const QFont &runFont)
{
    QFont font(family.family());
    // A font sized in pixels reports a point size of -1, so the pixel size is carried over
    // instead.
    if (runFont.pointSizeF() > 0) {
        font.setPointSizeF(runFont.pointSizeF());
    } else {
        font.setPixelSize(runFont.pixelSize());
    }
    font.setWeight(runFont.weight());
    font.setStyle(runFont.style());
    font.setStretch(runFont.stretch());
    return font;
}

std::unique_ptr<QTextDocument> restyled(const QTextDocument &text, const QFont &font, QColor colour)
{
    colour.setAlphaF(restyledTextOpacity);
    // clone() with no parent gives a document that the unique_ptr alone owns and that the caller
    // receives.
    std::unique_ptr<QTextDocument> copy(text.clone());
    // Runs are read before any change: changing a format can merge or split the fragments.
    const std::vector<Run> runs = runsOf(*copy);
    QTextCursor cursor(copy.get());
    for (const Run &run : runs) {
        QTextCharFormat format;
        format.setFont(fontInFamily(font, run.font), QTextCharFormat::FontPropertiesSpecifiedOnly);
        format.setForeground(colour);
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        // Merging keeps the run's other character properties, such as underline, and replaces only
        // the font properties set and the foreground.
        cursor.mergeCharFormat(format);
    }
    return copy;
}

} // namespace

qreal heightForWidth(const QTextDocument &text, qreal width)
{
    std::unique_ptr<QTextDocument> column(text.clone());
    // A zero margin makes the height that of the lines alone; setting the text width makes the
    // layout wrap at that width before documentSize is read.
    column->setDocumentMargin(0);
    column->setTextWidth(width);
    return column->documentLayout()->documentSize().height();
}

std::unique_ptr<QTextDocument> attributedStringByReplacingFont(const QTextDocument &text, const QFont &font)
{
    return restyled(text, font, QGuiApplication::palette().color(QPalette::WindowText));
}

std::unique_ptr<QTextDocument> attributedStringByReplacingDarkFont(const QTextDocument &text,
                                                                   const QFont &font)
{
    return restyled(text, font, Qt::white);
}

std::unique_ptr<QTextDocument> attributedStringByReplacingLightFont(const QTextDocument &text,
                                                                    const QFont &font)
{
    return restyled(text, font, Qt::black);
}
