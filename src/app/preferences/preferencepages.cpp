/*
 * Builds the pages of the preferences window. Each page builder creates controls bound either to a
 * field of the archive, through ArchiveField on its container or preferences object, or to an
 * application user setting. For each such control it adds a closure to the shared Loaders list.
 * Calling the loaders fills the controls from the stored values, and the user's edits write
 * straight back through the handlers connected here. preferencePages() returns a fixed table that
 * pairs each page's title key and icon name with its builder.
 */
#include "app/preferences/preferencepages.h"

#include "app/common/applicationsettings.h"
#include "app/common/widgetlocalization.h"
#include "app/sheets/multilineedit.h"
#include "localize/localizedstring.h"
#include "model/velloracontainer.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/usersettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

using Loaders = std::vector<std::function<void()>>;

// The database object a control edits; nothing once the archive has gone.
using ObjectOf = std::function<std::shared_ptr<VelloraDatabaseObject>(const Document &)>;

// The object behind the archive's settings: saving, locking, vouchers, file tags and export.
std::shared_ptr<VelloraDatabaseObject> settingsOf(const Document &document)
{
    return document.preferences();
}

// The object behind the archive's title and description.
std::shared_ptr<VelloraDatabaseObject> containerOf(const Document &document)
{
    return document.container();
}

// Reads and writes one field of the archive through its keyed setter, so that the archive counts
// as changed one turn later, as with every other edit.
struct ArchiveField
{
    // A QPointer, so it becomes null once the Document is destroyed; reading then gives nothing
    // and writing is dropped.
    QPointer<Document> archive;
    ObjectOf objectOf;
    // A view, not a copy: the text it points to must outlive every closure holding this field.
    // Every key passed in this file is a string literal.
    QStringView key;

    // Gives an invalid QVariant when the archive or its object is gone. That reads as false in a
    // switch and as empty text in a field.
    QVariant value() const
    {
        const auto object = archive ? objectOf(*archive) : nullptr;
        return object ? object->value(key) : QVariant();
    }
    void setValue(const QVariant &value) const
    {
        if (const auto object = archive ? objectOf(*archive) : nullptr)
            object->setValue(key, value);
    }
};

// A page: its heading and a few words on what its settings do, then its controls.
QVBoxLayout *startPage(QWidget *page, QStringView headingBase, QStringView explanationBase)
{
    auto *layout = new QVBoxLayout(page);
    auto *heading = new QLabel(page);
    QFont font = heading->font();
    font.setBold(true);
    // The heading is 1.2 times the label's font size, so 10 points become 12.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading->setFont(font);
    widgetlocalization::localize(*heading, headingBase);
    layout->addWidget(heading);
    auto *explanation = new QLabel(page);
    explanation->setWordWrap(true);
    widgetlocalization::localize(*explanation, explanationBase);
    layout->addWidget(explanation);
    layout->addSpacing(8);
    return layout;
}

QCheckBox *archiveSwitch(const ArchiveField &field, Loaders &loaders, QWidget *page, QStringView labelBase)
{
    auto *box = new QCheckBox(page);
    // The control is named after its setting key, which makes it easy to find.
    box->setObjectName(field.key.toString());
    widgetlocalization::localize(*box, labelBase);
    // The loader and the handler each hold their own copy of the field.
    loaders.push_back([box, field] { box->setChecked(field.value().toBool()); });
    // Clicks only: showing the stored value must not write it back.
    QObject::connect(box, &QCheckBox::clicked, box, [field](bool on) { field.setValue(on); });
    return box;
}

QCheckBox *applicationSwitch(QStringView key, Loaders &loaders, QWidget *page, QStringView labelBase)
{
    auto *box = new QCheckBox(page);
    box->setObjectName(key.toString());
    widgetlocalization::localize(*box, labelBase);
    // The value lives in the user settings rather than in the archive, and like the archive
    // switches it is written on clicks only.
    loaders.push_back([box, key] { box->setChecked(userSettings()->value(key.toString()).toBool()); });
    QObject::connect(box, &QCheckBox::clicked, box,
                     [key](bool on) { userSettings()->setValue(key.toString(), on); });
    return box;
}

QLineEdit *archiveTextField(const ArchiveField &field, Loaders &loaders, QWidget *page)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(field.key.toString());
    loaders.push_back([edit, field] { edit->setText(field.value().toString()); });
    // textEdited fires only for the user's edits, not for the loader's setText, so loading writes
    // nothing back.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [field](const QString &text) { field.setValue(text); });
    return edit;
}

void addLabelledRow(QFormLayout *form, QWidget *field, QStringView labelBase)
{
    // The label shares the field's parent, and the buddy link lets the label's shortcut move the
    // focus to the field.
    auto *label = new QLabel(field->parentWidget());
    widgetlocalization::localize(*label, labelBase);
    label->setBuddy(field);
    form->addRow(label, field);
}

QWidget *archivePage(Document &document, Loaders &loaders, QWidget *parent)
{
    auto *page = new QWidget(parent);
    QVBoxLayout *layout =
        startPage(page, localizationKey(u"PREFS_PAGE_ARCHIVE"), localizationKey(u"PREFS_ARCHIVE_INFO"));
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The archive's title is read from and written to the container object.
    addLabelledRow(form, archiveTextField({&document, containerOf, u"containerTitle"}, loaders, page),
                   localizationKey(u"SHEET_TITLE_LABEL"));

    const ArchiveField descriptionField{&document, containerOf, u"containerDescription"};
    auto *description = new MultiLineEdit(QString(), page);
    description->setObjectName(descriptionField.key.toString());
    // MultiLineEdit's textChanged also fires for setPlainText, so its signals are blocked while
    // loading; otherwise loading would write the stored text back.
    loaders.push_back([description, descriptionField] {
        const QSignalBlocker quiet(description);
        description->setPlainText(descriptionField.value().toString());
    });
    QObject::connect(description, &MultiLineEdit::textChanged, description, [description, descriptionField] {
        descriptionField.setValue(description->toPlainText());
    });
    addLabelledRow(form, description, localizationKey(u"SHEET_DESCRIPTION_LABEL"));
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// A page of on/off settings of the archive, one switch per key under the page's title and
// explanation.
struct ArchiveSwitch
{
    QStringView key;
    QStringView label;
};
// Every switch on these pages reads and writes the preferences object, never the container.
QWidget *switchesPage(Document &document, Loaders &loaders, QWidget *parent, QStringView title,
                      QStringView info, std::initializer_list<ArchiveSwitch> switches)
{
    auto *page = new QWidget(parent);
    QVBoxLayout *layout = startPage(page, title, info);
    for (const ArchiveSwitch &each : switches)
        layout->addWidget(archiveSwitch({&document, settingsOf, each.key}, loaders, page, each.label));
    layout->addStretch();
    return page;
}

QWidget *savingPage(Document &document, Loaders &loaders, QWidget *parent)
{
    return switchesPage(document, loaders, parent, localizationKey(u"PREFS_PAGE_SAVING"),
                        localizationKey(u"PREFS_SAVING_INFO"),
                        {{u"autoSaveBOOL", localizationKey(u"PREFS_AUTOSAVE_LABEL")}});
}

QWidget *lockingPage(Document &document, Loaders &loaders, QWidget *parent)
{
    return switchesPage(document, loaders, parent, localizationKey(u"PREFS_PAGE_LOCKING"),
                        localizationKey(u"PREFS_LOCKING_INFO"),
                        {{u"autoLockDocuments", localizationKey(u"PREFS_AUTOLOCK_LABEL")}});
}

QWidget *voucherPage(Document &document, Loaders &loaders, QWidget *parent)
{
    auto *page = new QWidget(parent);
    QVBoxLayout *layout =
        startPage(page, localizationKey(u"PREFS_PAGE_VOUCHERS"), localizationKey(u"PREFS_VOUCHERS_INFO"));
    layout->addWidget(archiveSwitch({&document, settingsOf, u"autoVoucherNumbering"}, loaders, page,
                                    localizationKey(u"PREFS_AUTONUMBER_LABEL")));
    auto *form = new QFormLayout;
    addLabelledRow(form, archiveTextField({&document, settingsOf, u"voucherPrefix"}, loaders, page),
                   localizationKey(u"SHEET_VOUCHER_PREFIX_LABEL"));

    const ArchiveField numberField{&document, settingsOf, u"voucherNumber"};
    auto *number = new QSpinBox(page);
    number->setObjectName(numberField.key.toString());
    // The spin box cannot show values outside the int range.
    number->setRange(0, std::numeric_limits<int>::max());
    loaders.push_back([number, numberField] {
        const QSignalBlocker quiet(number);
        // A stored value of 5000000000 shows as 2147483647, and -3 shows as 0. The blocker keeps
        // this display from writing the clamped value back.
        number->setValue(
            int(std::clamp<qint64>(numberField.value().toLongLong(), 0, std::numeric_limits<int>::max())));
    });
    // Every change, whether typed or stepped, is stored at once as a 64-bit number.
    QObject::connect(number, &QSpinBox::valueChanged, number,
                     [numberField](int value) { numberField.setValue(qint64(value)); });
    addLabelledRow(form, number, localizationKey(u"PREFS_NEXT_NUMBER_LABEL"));

    addLabelledRow(form, archiveTextField({&document, settingsOf, u"voucherSuffix"}, loaders, page),
                   localizationKey(u"SHEET_VOUCHER_SUFFIX_LABEL"));
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget *fileTagsPage(Document &document, Loaders &loaders, QWidget *parent)
{
    return switchesPage(document, loaders, parent, localizationKey(u"PREFS_PAGE_FILE_TAGS"),
                        localizationKey(u"PREFS_FILE_TAGS_INFO"),
                        {{u"readFinderTags", localizationKey(u"PREFS_READ_TAGS_LABEL")},
                         {u"writeFinderTags", localizationKey(u"PREFS_WRITE_TAGS_LABEL")}});
}

QWidget *exportPage(Document &document, Loaders &loaders, QWidget *parent)
{
    return switchesPage(document, loaders, parent, localizationKey(u"PREFS_PAGE_EXPORT"),
                        localizationKey(u"PREFS_EXPORT_INFO"),
                        {{u"includeSummary", localizationKey(u"PREFS_INCLUDE_SUMMARY_LABEL")},
                         {u"includeComment", localizationKey(u"PREFS_INCLUDE_COMMENT_LABEL")},
                         {u"includeTags", localizationKey(u"PREFS_INCLUDE_TAGS_LABEL")}});
}

// The archive is not used: this setting belongs to the application, not to the archive.
QWidget *animationPage(Document &, Loaders &loaders, QWidget *parent)
{
    auto *page = new QWidget(parent);
    QVBoxLayout *layout =
        startPage(page, localizationKey(u"PREFS_PAGE_ANIMATION"), localizationKey(u"PREFS_ANIMATION_INFO"));
    layout->addWidget(applicationSwitch(disableAnimationKey, loaders, page,
                                        localizationKey(u"PREFS_DISABLE_ANIMATION_LABEL")));
    layout->addStretch();
    return page;
}

QWidget *helpPage(Document &, Loaders &loaders, QWidget *parent)
{
    auto *page = new QWidget(parent);
    QVBoxLayout *layout =
        startPage(page, localizationKey(u"PREFS_PAGE_HELP"), localizationKey(u"PREFS_HELP_INFO"));
    // Like animation, this switch is stored in the user settings rather than in the archive.
    layout->addWidget(applicationSwitch(disableHelpLinksKey, loaders, page,
                                        localizationKey(u"PREFS_DISABLE_HELP_LINKS_LABEL")));
    layout->addSpacing(12);
    auto *links = new QHBoxLayout;
    auto *manual = new QPushButton(page);
    manual->setObjectName(u"manualButton"_s);
    widgetlocalization::localize(*manual, localizationKey(u"MENU_MANUAL"));
    auto *support = new QPushButton(page);
    support->setObjectName(u"supportButton"_s);
    widgetlocalization::localize(*support, localizationKey(u"MENU_SUPPORT"));
    links->addWidget(manual);
    links->addWidget(support);
    links->addStretch();
    layout->addLayout(links);
    layout->addStretch();
    return page;
}

} // namespace

const std::vector<PreferencePage> &preferencePages()
{
    // Built once, on the first call. The entries' order is the order of the pages, and each
    // entry's title key is also the heading its builder puts on its page.
    static const std::vector<PreferencePage> pages{
        {localizationKey(u"PREFS_PAGE_ARCHIVE"), u"document-properties", archivePage},
        {localizationKey(u"PREFS_PAGE_SAVING"), u"document-save", savingPage},
        {localizationKey(u"PREFS_PAGE_LOCKING"), u"emblem-locked", lockingPage},
        {localizationKey(u"PREFS_PAGE_VOUCHERS"), u"document-edit", voucherPage},
        {localizationKey(u"PREFS_PAGE_FILE_TAGS"), u"folder-open", fileTagsPage},
        {localizationKey(u"PREFS_PAGE_EXPORT"), u"document-export", exportPage},
        {localizationKey(u"PREFS_PAGE_ANIMATION"), u"view-preview", animationPage},
        {localizationKey(u"PREFS_PAGE_HELP"), u"help-contents", helpPage},
    };
    return pages;
}
