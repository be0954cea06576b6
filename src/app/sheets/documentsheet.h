#pragma once

#include "app/sheets/sheet.h"
#include "app/sheets/tagfield.h"
#include "manage/mainviewui.h"

#include <memory>

class QWidget;
class VelloraDocument;

// Edits a record: title, voucher number, document date, tags, comment, note, colour and lock.
class DocumentSheet final : public Sheet
{
    Q_OBJECT

public:
    DocumentSheet(const std::shared_ptr<VelloraDocument> &record, bool offersCancel,
                  TagField::Completions completions, QWidget *parent);

    void focusField(MainViewUi::SheetField field);

private:
    QWidget *m_title = nullptr;
    QWidget *m_voucherNumber = nullptr;
};
