/*
 * Builds the dialog that edits one record in place. Each field starts from the record's current
 * value and writes each user change straight back through the record's setValue under that field's
 * key. The record is held only weakly, so edits made after the record has gone are dropped.
 * focusField lets the main view put the cursor in the title or voucher field once the sheet is
 * shown.
 */
#include "app/sheets/documentsheet.h"

#include "app/common/colortagbox.h"
#include "app/common/widgetlocalization.h"
#include "app/sheets/multilineedit.h"
#include "localize/localizedstring.h"
#include "model/velloradocument.h"
#include "values/date.h"
#include "values/helptext.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

DocumentSheet::DocumentSheet(const std::shared_ptr<VelloraDocument> &record, bool offersCancel,
                             TagField::Completions completions, QWidget *parent)
    : Sheet(parent, offersCancel)
{
    setObjectName(u"documentSheet"_s);
    addHelpButton(DocumentHelpTag);
    widgetlocalization::localizeWindowTitle(*this, localizationKey(u"DOCUMENT_SHEET_TITLE"));
    // Every field writes back through this lambda, which holds only a weak_ptr so the sheet does
    // not keep the record alive. The constructor itself reads from `record` directly, so `record`
    // must be non-null here.
    const std::weak_ptr<VelloraDocument> weak = record;
    auto setField = [weak](QStringView key, const QVariant &value) {
        if (auto r = weak.lock())
            r->setValue(key, value);
    };

    // The file name is only shown: the text can be selected but not edited, and no signal writes
    // it back.
    auto *name = new QLabel(record->name(), this);
    name->setObjectName(u"documentNameField"_s);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name->setWordWrap(true);
    widgetlocalization::markAsData(*name);
    addRow(name, localizationKey(u"SHEET_FILE_LABEL"));

    auto *title = new QLineEdit(record->title(), this);
    title->setObjectName(u"documentTitleField"_s);
    // textEdited fires for user edits only, so each keystroke writes the whole title while the
    // initial text is never written back.
    connect(title, &QLineEdit::textEdited, this,
            [setField](const QString &text) { setField(u"title", text); });
    addRow(title, localizationKey(u"SHEET_TITLE_LABEL"));
    // Kept as a plain QWidget for focusField, together with the voucher field.
    m_title = title;

    auto *voucher = new QLineEdit(record->slipNumber(), this);
    voucher->setObjectName(u"documentVoucherField"_s);
    connect(voucher, &QLineEdit::textEdited, this,
            [setField](const QString &text) { setField(u"slipNumber", text); });
    addRow(voucher, localizationKey(u"SHEET_VOUCHER_LABEL"));
    m_voucherNumber = voucher;

    auto *date = new QDateTimeEdit(this);
    date->setObjectName(u"documentDateField"_s);
    date->setCalendarPopup(true);
    // Without a file date the edit keeps its default value. The change signal is connected only
    // after this, so loading the date does not write it back.
    if (const std::optional<Date> fileDate = record->fileDate())
        date->setDateTime(fileDate->toDateTime());
    connect(date, &QDateTimeEdit::dateTimeChanged, this, [setField](const QDateTime &value) {
        // A value that Date::fromDateTime rejects is not written, and the record keeps its
        // previous date.
        if (const std::optional<Date> chosen = Date::fromDateTime(value))
            setField(u"fileDate", QVariant::fromValue(*chosen));
    });
    addRow(date, localizationKey(u"SHEET_DATE_LABEL"));

    // The completion callback moves into the tag field. tagsEdited carries the trimmed,
    // de-duplicated list, so the record never gets empty or repeated tags.
    auto *tags = new TagField(record->tags(), std::move(completions), this);
    tags->setObjectName(u"documentTagsField"_s);
    connect(tags, &TagField::tagsEdited, this,
            [setField](const QStringList &list) { setField(u"tags", list); });
    addRow(tags, localizationKey(u"SHEET_TAGS_LABEL"));

    auto *comment = new QLineEdit(record->comment(), this);
    comment->setObjectName(u"documentCommentField"_s);
    connect(comment, &QLineEdit::textEdited, this,
            [setField](const QString &text) { setField(u"comment", text); });
    addRow(comment, localizationKey(u"SHEET_COMMENT_LABEL"));

    auto *note = new MultiLineEdit(record->note(), this);
    note->setObjectName(u"documentNoteField"_s);
    // The note is read back from the widget captured here, which is a child of the sheet. Its
    // initial text is set before the connection, so loading writes nothing.
    connect(note, &MultiLineEdit::textChanged, this,
            [setField, note] { setField(u"note", note->toPlainText()); });
    addRow(note, localizationKey(u"SHEET_NOTE_LABEL"));

    auto *color = new ColorTagBox(this);
    color->setObjectName(u"documentColorField"_s);
    // The colour is set before connecting, and activated fires only on a user's choice, so only
    // picked colours are written.
    color->setColorTag(record->documentColorTag());
    connect(color, &QComboBox::activated, this,
            [setField, color] { setField(u"documentColorTag", color->colorTag()); });
    addRow(color, localizationKey(u"SHEET_COLOR_LABEL"));

    auto *lock = new QCheckBox(this);
    lock->setObjectName(u"documentLockField"_s);
    // The lock state is set before connecting toggled, so the initial state is not written back.
    lock->setChecked(record->isLocked());
    widgetlocalization::localize(*lock, localizationKey(u"SHEET_DOCUMENT_LOCK_LABEL"));
    connect(lock, &QCheckBox::toggled, this, [setField](bool locked) { setField(u"isLocked", locked); });
    // The row has an empty label because the checkbox carries its own localized text.
    form()->addRow(QString(), lock);

    // 520 pixels wide and as tall as the laid-out fields prefer.
    resize(520, sizeHint().height());
}

void DocumentSheet::focusField(MainViewUi::SheetField field)
{
    // Any field other than VoucherNumber goes to the title.
    QWidget *target = field == MainViewUi::SheetField::VoucherNumber ? m_voucherNumber : m_title;
    target->setFocus();
    // Selecting all lets typing replace the value. The cast guards the QWidget pointer, although
    // both targets are line edits.
    if (auto *edit = qobject_cast<QLineEdit *>(target))
        edit->selectAll();
}
