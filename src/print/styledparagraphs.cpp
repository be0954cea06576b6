/*
 * Keeps styled text as paragraphs of formatted runs and converts it to and from a QTextDocument.
 * append splits incoming text at the characters a text cursor treats as paragraph breaks.
 * fromDocument reads back each block's formats and fragments, refusing documents with child frames
 * or lists. writeTo replays the paragraphs through one cursor inside a single edit block. The
 * first paragraph is formatted in place rather than inserted, because a document already holds one
 * block.
 */
#include "print/styledparagraphs.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>

bool StyledParagraphs::isEmpty() const
{
    // One paragraph with no runs also counts as empty, which is what fromDocument makes of an
    // empty document, since it still has one block.
    return m_paragraphs.empty() || (m_paragraphs.size() == 1 && m_paragraphs.front().runs.empty());
}

bool StyledParagraphs::contains(QChar character) const
{
    // The search goes run by run; the separators append consumed are not stored in any run, so
    // they are never found.
    return std::any_of(m_paragraphs.cbegin(), m_paragraphs.cend(), [character](const Paragraph &paragraph) {
        return std::any_of(paragraph.runs.cbegin(), paragraph.runs.cend(),
                           [character](const Run &run) { return run.text.contains(character); });
    });
}

void StyledParagraphs::append(const QString &text, const QTextCharFormat &format)
{
    // The first append creates a paragraph with default formats, so runs always have a paragraph
    // to join.
    if (m_paragraphs.empty())
        m_paragraphs.emplace_back();
    const auto appendRun = [&](qsizetype from, qsizetype to) {
        // Empty stretches add no run: "\n\n" gives three paragraphs and no runs.
        if (to > from)
            m_paragraphs.back().runs.push_back({text.mid(from, to - from), format});
    };
    // The separators that QTextCursor::insertText turns into paragraph breaks; "\r\n" is one.
    qsizetype runStart = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const qsizetype runEnd = index;
        QChar character = text.at(index);
        // For "a\r\nb", index moves onto the '\n', so the pair closes just one paragraph; runEnd
        // still points at the '\r', so neither character enters a run.
        if (character == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n')
            character = text.at(++index);
        if (character == u'\n' || character == u'\r' || character == QChar::ParagraphSeparator ||
            character == QChar(0xfdd0) || character == QChar(0xfdd1)) {
            appendRun(runStart, runEnd);
            // The new paragraph keeps the previous paragraph's block format, and its end takes
            // this run's format: "a\nb" gives paragraphs [a] and [b], and the second ends in
            // `format`.
            m_paragraphs.push_back({m_paragraphs.back().blockFormat, format, {}});
            runStart = index + 1;
        }
    }
    // Whatever follows the last separator; a text that ends in a separator leaves the new
    // paragraph without runs.
    appendRun(runStart, text.size());
}

std::optional<StyledParagraphs> StyledParagraphs::fromDocument(const QTextDocument &document)
{
    // Child frames of the root hold tables or other frames, which this form cannot keep, so the
    // whole document is refused.
    if (!document.rootFrame()->childFrames().isEmpty())
        return std::nullopt;
    StyledParagraphs text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            return std::nullopt;
        // The block's char format is the style of its end, kept so an empty line keeps its height
        // when the text is written back.
        Paragraph paragraph{block.blockFormat(), block.charFormat(), {}};
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            const QTextFragment fragment = run.fragment();
            if (fragment.isValid())
                paragraph.runs.push_back({fragment.text(), fragment.charFormat()});
        }
        text.m_paragraphs.push_back(std::move(paragraph));
    }
    return text;
}

void StyledParagraphs::writeTo(QTextDocument &document) const
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock(); // one layout for the whole text instead of one per run
    for (std::size_t index = 0; index < m_paragraphs.size(); ++index) {
        const Paragraph &paragraph = m_paragraphs[index];
        // An empty document already has one block, so the first paragraph sets that block's
        // formats. Each later paragraph inserts a new block, giving as many blocks as paragraphs.
        if (index == 0) {
            cursor.setBlockFormat(paragraph.blockFormat);
            cursor.setBlockCharFormat(paragraph.blockCharFormat);
        } else {
            cursor.insertBlock(paragraph.blockFormat, paragraph.blockCharFormat);
        }
        for (const Run &run : paragraph.runs)
            cursor.insertText(run.text, run.format);
    }
    cursor.endEditBlock();
}
