#pragma once

#include "app/popovers/popover.h"

#include <QColor>

#include <optional>

class QTextBrowser;
class QTextDocument;

// A popover that shows styled text at a fixed width, its height taken from the text: the help
// texts and the hints beside text fields. The text can be selected, and its links open in the
// desktop's browser.
class MessagePopover final : public Popover
{
    Q_OBJECT

public:
    // No background colour: the popover's standard one.
    MessagePopover(const QTextDocument &text, qreal maxWidth, std::optional<QColor> background,
                   QWidget *parent = nullptr);

    QTextBrowser *textView() const { return m_textView; }

private:
    QTextBrowser *m_textView = nullptr;
};

// The help text behind a help button's tag, shown beside the button.
void showInfoWithTag(int tag, QWidget &button);
