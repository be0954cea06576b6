#pragma once

#include "app/sheets/sheet.h"
#include "app/sheets/tagfield.h"

struct BatchFields;

// What every record of a batch gets in common: colour, comment, tags, lock and, with automatic
// numbering, the voucher numbers counted from the number shown.
class BatchSheet final : public Sheet
{
    Q_OBJECT

public:
    BatchSheet(BatchFields &fields, TagField::Completions completions, QWidget *parent);

    void focusComment();

private:
    QWidget *m_comment = nullptr;
};
