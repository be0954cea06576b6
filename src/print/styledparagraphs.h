#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <optional>
#include <vector>

class QTextDocument;

// Styled text without a QTextDocument: paragraphs of runs, each run a text in one character
// format. A document costs kilobytes even for a line, so print items and the views of laid-out
// pages keep their text in this form and build a document only to measure or paint it.
class StyledParagraphs final
{
public:
    struct Run
    {
        QString text;
        QTextCharFormat format;
    };
    struct Paragraph
    {
        QTextBlockFormat blockFormat;
        QTextCharFormat blockCharFormat; // the style of the paragraph's end, e.g. of an empty line
        std::vector<Run> runs;
    };

    bool isEmpty() const;
    const std::vector<Paragraph> &paragraphs() const { return m_paragraphs; }
    // Line feeds and paragraph separators included, as one plain text.
    bool contains(QChar character) const;

    // Appends as QTextCursor::insertText does at the end of a document: each line break starts a
    // paragraph of the previous paragraph's style that ends in the run's format.
    void append(const QString &text, const QTextCharFormat &format);

    // The document's text. Nothing when the document holds more than paragraphs of text and inline
    // objects (tables, frames, lists), which this form does not keep.
    static std::optional<StyledParagraphs> fromDocument(const QTextDocument &document);

    // Writes the text into an empty document.
    void writeTo(QTextDocument &document) const;

private:
    std::vector<Paragraph> m_paragraphs;
};
