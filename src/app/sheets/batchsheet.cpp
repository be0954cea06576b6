/*
 * Builds the form of values given to every record in a batch, starting each field from the shared
 * BatchFields and writing every user change straight back into it. The lambdas hold `fields` by
 * reference, so the struct must live as long as the sheet. The title keeps its leading count and
 * re-reads its label on each change of language. The voucher rows exist only when automatic
 * numbering is on.
 */
#include "app/sheets/batchsheet.h"

#include "app/common/colortagbox.h"
#include "app/common/widgetlocalization.h"
#include "localize/localizedstring.h"
#include "localize/relocalization.h"
#include "manage/mainview.h"
#include "values/helptext.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using namespace Qt::StringLiterals;

BatchSheet::BatchSheet(BatchFields &fields, TagField::Completions completions, QWidget *parent)
    : Sheet(parent, true)
{
    setObjectName(u"batchSheet"_s);
    // The title is the number of files, then the translated label.
    const QString count = fields.batchSheetTitle.section(u' ', 0, 0);
    // The callback rebuilds the title each time the language changes, reusing the count captured
    // by value.
    relocalization::subscribe(*this, [this, count] {
        setWindowTitle(count + u' ' +
                       relocalization::setBaseText(*this, relocalization::stringKey,
                                                   localizationKey(u"NEW_BATCH_LABEL").toString()));
    });
    addHelpButton(BatchHelpTag);

    auto *color = new ColorTagBox(this);
    color->setObjectName(u"batchColorField"_s);
    color->setColorTag(fields.colorTagBatchDocuments);
    connect(color, &QComboBox::activated, this,
            [&fields, color] { fields.colorTagBatchDocuments = color->colorTag(); });
    addRow(color, localizationKey(u"SHEET_COLOR_LABEL"));

    auto *comment = new QLineEdit(fields.commentBatchDocuments, this);
    comment->setObjectName(u"batchCommentField"_s);
    // textEdited is sent for user edits only, not for the start text.
    connect(comment, &QLineEdit::textEdited, this,
            [&fields](const QString &text) { fields.commentBatchDocuments = text; });
    addRow(comment, localizationKey(u"SHEET_COMMENT_LABEL"));
    m_comment = comment;

    auto *tags = new TagField(fields.tagsBatchDocuments, std::move(completions), this);
    tags->setObjectName(u"batchTagsField"_s);
    connect(tags, &TagField::tagsEdited, this,
            [&fields](const QStringList &list) { fields.tagsBatchDocuments = list; });
    addRow(tags, localizationKey(u"SHEET_TAGS_LABEL"));

    if (fields.voucherNumberingBatchDocuments) {
        auto *prefix = new QLabel(fields.voucherPrefixBatchDocuments, this);
        prefix->setObjectName(u"batchVoucherPrefix"_s);
        widgetlocalization::markAsData(*prefix);
        addRow(prefix, localizationKey(u"SHEET_VOUCHER_PREFIX_LABEL"));
        auto *number = new QSpinBox(this);
        number->setObjectName(u"batchVoucherNumberField"_s);
        // The stored 64-bit number is clamped into the spin box's range: -5 shows as 0, and
        // 3000000000 shows as 2147483647.
        number->setRange(0, std::numeric_limits<int>::max());
        number->setValue(
            int(std::clamp<qint64>(fields.voucherNumberBatchDocuments, 0, std::numeric_limits<int>::max())));
        // Connected after setValue, so a clamped start value is written back only once the user
        // changes the number.
        connect(number, &QSpinBox::valueChanged, this,
                [&fields](int value) { fields.voucherNumberBatchDocuments = value; });
        addRow(number, localizationKey(u"SHEET_VOUCHER_NUMBER_LABEL"));
        auto *suffix = new QLabel(fields.voucherSuffixBatchDocuments, this);
        suffix->setObjectName(u"batchVoucherSuffix"_s);
        widgetlocalization::markAsData(*suffix);
        addRow(suffix, localizationKey(u"SHEET_VOUCHER_SUFFIX_LABEL"));
    }

    auto *lock = new QCheckBox(this);
    lock->setObjectName(u"batchLockField"_s);
    lock->setChecked(fields.lockBatchDocuments);
    widgetlocalization::localize(*lock, localizationKey(u"SHEET_DOCUMENT_LOCK_LABEL"));
    connect(lock, &QCheckBox::toggled, this, [&fields](bool locked) { fields.lockBatchDocuments = locked; });
    // An empty label, since the check box carries its own text.
    form()->addRow(QString(), lock);

    // Fixed width of 480; the height fits the rows actually added, with or without the voucher
    // rows.
    resize(480, sizeHint().height());
}

void BatchSheet::focusComment()
{
    m_comment->setFocus();
}
