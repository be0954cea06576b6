#pragma once

#include "values/helptext.h"

#include <QLineEdit>

// A text field with a hint: a small question mark at its right end (or its start, when the text
// leaves no room) that shows while the pointer is over the field, always, or faintly for fields
// of the first set-up, as its flags say; a click into the field shows the hint's text beside the
// mark. The application setting "prefs_DisableHelpLinks" turns mark and text off.
class HintLineEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit HintLineEdit(QWidget *parent = nullptr);

    // `hintKey`: the dictionary key of the hint's HTML text; empty for none.
    void setHint(const QString &hintKey, const HintFlags &flags);
    QString hintKey() const { return m_hintKey; }

    // Where the mark is drawn and how opaque; none while it is not drawn.
    QRect tipRect() const;
    std::optional<qreal> iconOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showHint();

    QString m_hintKey;
    HintFlags m_flags;
    bool m_pointerInside = false;
};
