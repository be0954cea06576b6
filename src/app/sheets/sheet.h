#pragma once

#include <QDialog>

class QDialogButtonBox;
class QFormLayout;
class QPushButton;

// A window-modal dialog that edits an archive object in place. Close keeps the edits; Cancel,
// offered only for something new, takes the new object back. Escape and the window's own close
// button act as Cancel where it is offered and as Close where not: nothing can be taken back then.
// The sheet asks through its signals; the main view's logic ends it.
class Sheet : public QDialog
{
    Q_OBJECT

public:
    Sheet(QWidget *parent, bool offersCancel);

    bool offersCancel() const { return m_offersCancel; }
    QPushButton *closeButton() const { return m_closeButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    void reject() override;

Q_SIGNALS:
    void closeRequested();
    void cancelRequested();

protected:
    QFormLayout *form() const { return m_form; }
    // A field with its translated label, which names it for screen readers too.
    void addRow(QWidget *field, QStringView labelBase);
    // The help button for the sheet's help text (see helpKeyForTag).
    void addHelpButton(int tag);

private:
    QFormLayout *m_form = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_offersCancel = false;
};
