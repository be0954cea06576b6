#pragma once

// Reading produced PDFs back: pages, their texts and the fonts they use.

#include <QByteArray>
#include <QStringList>

#include <poppler-qt6.h>

#include <memory>

inline std::unique_ptr<Poppler::Document> readPdf(const QByteArray &pdf)
{
    auto document = Poppler::Document::loadFromData(pdf);
    if (document && document->isLocked())
        return nullptr;
    return document;
}

// The text of a page; ligatures that the text extraction reports (ﬁ) as their letters.
inline QString pageText(const Poppler::Document &pdf, int page)
{
    return pdf.page(page)->text(QRectF()).normalized(QString::NormalizationForm_KC);
}

// The text of every page, in page order.
inline QStringList pageTexts(const Poppler::Document &pdf)
{
    QStringList texts;
    for (int page = 0; page < pdf.numPages(); ++page)
        texts << pageText(pdf, page);
    return texts;
}

// The names of the fonts the document uses, sorted.
inline QStringList fontNames(const Poppler::Document &pdf)
{
    QStringList names;
    for (const Poppler::FontInfo &font : pdf.fonts())
        names << font.name();
    names.sort();
    names.removeDuplicates();
    return names;
}

// Whether the texts appear in this order (each after the end of the one before).
inline bool appearInOrder(const QString &text, const QStringList &parts)
{
    qsizetype from = 0;
    for (const QString &part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}
