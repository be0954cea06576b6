/*
 * Provides the shell that every sheet shares: a form layout above a button box. The Close button
 * is the default, and a Cancel button is added only when the sheet offers cancelling. The buttons
 * and reject only emit closeRequested or cancelRequested and never close the dialog, so whoever
 * listens decides when the sheet ends. Subclasses fill the form through addRow and addHelpButton.
 */
#include "app/sheets/sheet.h"

#include "app/common/widgetlocalization.h"
#include "app/popovers/helpbutton.h"
#include "localize/localizedstring.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Sheet::Sheet(QWidget *parent, bool offersCancel) : QDialog(parent), m_offersCancel(offersCancel)
{
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, so no pointer to it may be kept past closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(m_form);
    m_buttons = new QDialogButtonBox(this);
    QDialogButtonBox *buttons = m_buttons;
    // The button box's accepted signal is not connected to accept, so clicking Close only emits
    // closeRequested.
    m_closeButton = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_closeButton->setObjectName(QStringLiteral("sheetCloseButton"));
    widgetlocalization::localize(*m_closeButton, localizationKey(u"SHEET_CLOSE_BUTTON"));
    // As the default button, Close answers Return in a field that does not consume it.
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, &Sheet::closeRequested);
    // Without a Cancel button, m_cancelButton stays null and cancelButton() returns null.
    if (offersCancel) {
        m_cancelButton = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
        m_cancelButton->setObjectName(QStringLiteral("sheetCancelButton"));
        widgetlocalization::localize(*m_cancelButton, localizationKey(u"Cancel"));
        connect(m_cancelButton, &QPushButton::clicked, this, &Sheet::cancelRequested);
    }
    layout->addWidget(buttons);
}

void Sheet::addHelpButton(int tag)
{
    m_buttons->addButton(new HelpButton(tag, this), QDialogButtonBox::HelpRole);
}

// setBuddy ties the label's mnemonic to the field, so the shortcut focuses the field.
void Sheet::addRow(QWidget *field, QStringView labelBase)
{
    auto *label = new QLabel(this);
    widgetlocalization::localize(*label, labelBase);
    label->setBuddy(field);
    m_form->addRow(label, field);
}

void Sheet::reject()
{
    // Overriding reject keeps Escape and the window's close button from closing the dialog
    // directly. Each becomes a request that the listener handles.
    if (m_offersCancel)
        Q_EMIT cancelRequested();
    else
        Q_EMIT closeRequested();
}
