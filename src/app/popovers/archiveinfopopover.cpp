/*
 * Builds the archive information popover as a grid of path, verdict, busy bar, seal lines and log
 * buttons. The popover owns a verifier for the same document. Each change of the verifier's state
 * and each language change reruns showVerdict, which redraws the verdict, the busy bar and the
 * seal lines from the current state. Opening the popover fills in the path and shows the current
 * verdict before validation starts, so the label never waits blank.
 */
#include "app/popovers/archiveinfopopover.h"

#include "app/common/widgetlocalization.h"
#include "integrity/archiveinfoactions.h"
#include "integrity/logexport.h"
#include "localize/localizedstring.h"
#include "localize/relocalization.h"
#include "package/document.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

ArchiveInfoPopover::ArchiveInfoPopover(Document &document, DesktopServices &desktop, QWidget *parent)
    : Popover(parent), m_document(document), m_desktop(desktop), m_verifier(document)
{
    setObjectName(u"archiveInfoPopover"_s);
    widgetlocalization::localizeAccessibleName(*this, localizationKey(u"INFO_POPOVER_NAME"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);

    auto *pathLabel = new QLabel(this);
    widgetlocalization::localize(*pathLabel, localizationKey(u"INFO_PACKAGE_LOCATION"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(u"packagePath"_s);
    m_path->setReadOnly(true);
    m_path->setMinimumWidth(320);
    pathLabel->setBuddy(m_path);
    m_reveal = new QPushButton(this);
    m_reveal->setObjectName(u"revealButton"_s);
    widgetlocalization::localize(*m_reveal, localizationKey(u"INFO_REVEAL_BUTTON"));
    layout->addWidget(pathLabel, 0, 0, 1, 2);
    layout->addWidget(m_path, 1, 0);
    layout->addWidget(m_reveal, 1, 1);

    m_verdict = new QLabel(this);
    m_verdict->setObjectName(u"verdictLabel"_s);
    m_verdict->setWordWrap(true);
    m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont verdictFont = m_verdict->font();
    verdictFont.setBold(true);
    m_verdict->setFont(verdictFont);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(u"verificationBusy"_s);
    // A range of 0 to 0 makes the bar indeterminate: it keeps moving without showing any value.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(8);
    widgetlocalization::localizeAccessibleName(*m_busy, localizationKey(u"INFO_VERIFYING_NAME"));
    m_sealMismatch = new QLabel(this);
    m_sealMismatch->setObjectName(u"sealMismatchLabel"_s);
    m_sealMismatch->setWordWrap(true);
    // The label takes its text colour from the palette's bright text role, which sets the mismatch
    // lines apart from the verdict.
    m_sealMismatch->setForegroundRole(QPalette::BrightText);
    layout->addWidget(m_verdict, 2, 0, 1, 2);
    layout->addWidget(m_busy, 3, 0, 1, 2);
    layout->addWidget(m_sealMismatch, 4, 0, 1, 2);

    m_openLog = new QPushButton(this);
    m_openLog->setObjectName(u"openLogButton"_s);
    widgetlocalization::localize(*m_openLog, localizationKey(u"INFO_OPEN_LOG_BUTTON"));
    m_exportLog = new QPushButton(this);
    m_exportLog->setObjectName(u"exportLogButton"_s);
    widgetlocalization::localize(*m_exportLog, localizationKey(u"INFO_EXPORT_LOG_BUTTON"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_openLog);
    buttons->addStretch();
    buttons->addWidget(m_exportLog);
    layout->addLayout(buttons, 5, 0, 1, 2);

    // The return values of both open calls are dropped with (void), so this popover shows nothing
    // about whether they worked.
    connect(m_reveal, &QPushButton::clicked, this,
            [this] { (void)openPath(m_desktop, m_document.packagePath()); });
    connect(m_openLog, &QPushButton::clicked, this, [this] { (void)openFailLog(m_desktop); });
    connect(m_exportLog, &QPushButton::clicked, this, &ArchiveInfoPopover::exportLogRequested);
    connect(&m_verifier, &IntegrityVerifier::stateChanged, this, &ArchiveInfoPopover::showVerdict);
    // The validating text is looked up with localizedString inside showVerdict, so a language
    // change must run showVerdict again to translate it.
    relocalization::subscribe(*this, [this] { showVerdict(); });
}

void ArchiveInfoPopover::popoverViewActions()
{
    m_path->setText(m_document.packagePath());
    // An empty package path turns the reveal button off.
    m_reveal->setEnabled(!m_document.packagePath().isEmpty());
    showVerdict();
    // Validation starts only after the first showVerdict. A verifier with no verdict yet therefore
    // shows the validating text while it works, and its stateChanged signal redraws the popover
    // afterwards.
    m_verifier.validateIntegrety();
    m_exportLog->setFocus(Qt::PopupFocusReason);
}

// Until a verdict is in, the verdict reads "validating" and the busy indicator runs, also for
// an archive that cannot be verified yet.
void ArchiveInfoPopover::showVerdict()
{
    // A null integrity string means there is no verdict yet. An empty but non-null string is shown
    // as it is.
    const QString verdict = m_verifier.integrityString().isNull()
                                ? localizedString(u"INTEGRITY_STRING_VALIDATING"_s)
                                : m_verifier.integrityString();
    m_verdict->setText(verdict);
    m_verdict->setAccessibleName(verdict);
    // The bar runs when the verifier reports that it is validating, and also when its string
    // equals the validating text, so either way of reporting that state keeps it moving.
    m_busy->setVisible(m_verifier.isValidating() ||
                       verdict == localizedString(u"INTEGRITY_STRING_VALIDATING"_s));
    const QStringList seals = sealMismatchLines(m_document.sealMismatches());
    m_sealMismatch->setText(seals.join(u'\n'));
    m_sealMismatch->setAccessibleName(m_sealMismatch->text());
    // With no mismatches the label hides, so it takes no space in the grid.
    m_sealMismatch->setVisible(!seals.isEmpty());
}
