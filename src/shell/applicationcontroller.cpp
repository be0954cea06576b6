/*
 * Decides which archives open and how the application quits. Files and links from the first or a
 * second start go through handOver, which sends links to handleURL and packages to
 * openDocumentAtPath. That method raises an already open archive, found by resolved path, or reads
 * a new one with an interim UI and passes it to adopt. adopt gives ownership to a window and keeps
 * only a guarded pointer here. Quitting copies the open archives into m_quitOrder, and quitStep
 * walks it with one delayed save at a time until all are done or a failure or a cancel stops it.
 */
#include "shell/applicationcontroller.h"

#include "localize/localizationdictionary.h"
#include "localize/localizedstring.h"
#include "package/document.h"
#include "package/documenterror.h"
#include "package/packageformat.h"
#include "platform/system/delays.h"
#include "platform/system/systemlog.h"
#include "shell/applicationui.h"
#include "shell/handover.h"
#include "shell/unsavedchanges.h"
#include "shell/urlquery.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Two paths name the same package when they resolve to the same folder.
QString identityOf(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing package falls back
    // to its absolute path, which still matches that same spelling of it.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

ApplicationController::ApplicationController(ApplicationUi &ui, QObject *parent) : QObject(parent), m_ui(ui)
{}

ApplicationController::~ApplicationController() = default;

void ApplicationController::start(const QStringList &arguments)
{
    KVLocalizationDictionary *dictionary = KVLocalizationDictionary::sharedLocalizationDictionary();
    qCInfo(velloraLog).noquote() << u"Application Short Language: %1"_s.arg(dictionary->language());
    qCInfo(velloraLog).noquote() << localizedString(u"Info_General"_s);

    // Arguments come first, so a file given at launch is what opens; the recent or new archive
    // follows only when nothing opened.
    handOver(arguments);
    // applicationShouldOpenUntitledFile may itself open the most recent archive; it answers true
    // only when a new archive is wanted.
    if (documents().isEmpty() && applicationShouldOpenUntitledFile())
        newDocument();
    // Set after the first pass, so every later call to applicationShouldOpenUntitledFile skips the
    // recent archive and answers true.
    m_applicationHasStarted = true;
}

void ApplicationController::handOver(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // A link is recognised by its scheme prefix; anything else is tried as a package, and a
        // refused one is logged here as well as alerted.
        if (handover::isApplicationLink(argument))
            handleURL(argument);
        else if (!openFile(argument, Presentation::Alert))
            qCWarning(velloraLog).noquote() << u"Not an archive, not opened: %1"_s.arg(argument);
    }
}

bool ApplicationController::applicationShouldOpenUntitledFile()
{
    if (m_applicationHasStarted)
        return true;
    const QStringList recent = m_recent.paths();
    if (recent.isEmpty())
        return true;
    // A most recent archive that cannot be opened leaves no window at all, which on a desktop
    // would be an invisible process: a new archive is made instead.
    return openDocumentAtPath(recent.first(), Presentation::Log) == nullptr;
}

bool ApplicationController::openFile(const QString &path, Presentation presentation)
{
    // The suffix comparison is case-sensitive, so a file whose suffix differs only in case is
    // refused without any attempt to read it.
    if (QFileInfo(path).suffix() != packageformat::extension)
        return false;
    return openDocumentAtPath(path, presentation) != nullptr;
}

bool ApplicationController::handleURL(const QString &link)
{
    // With no archive open, the most recent one is opened first; a failure there is only logged
    // and does not stop the link.
    if (documents().isEmpty()) {
        const QStringList recent = m_recent.paths();
        if (!recent.isEmpty())
            openDocumentAtPath(recent.first(), Presentation::Log);
    }
    // The action is the link's host, lower-cased, so "Preferences" and "preferences" are both
    // known.
    const QString action = QUrl(link).host().toLower();
    const bool known = action == "userdefaults"_L1 || action == "action"_L1 || action == "preferences"_L1;
    // The known actions take no parameters yet; what a link brought is noted for diagnosis.
    if (known)
        qCDebug(velloraLog) << "Link" << action << queryDictionary(link).value_or(QMap<QString, QString>());
    return known;
}

Document *ApplicationController::newDocument()
{
    return adopt(std::make_unique<Document>());
}

void ApplicationController::openDocument()
{
    if (const std::optional<QString> path = m_ui.chooseArchiveToOpen())
        openDocumentAtPath(*path, Presentation::Alert);
}

Document *ApplicationController::openDocumentAtPath(const QString &path, Presentation presentation)
{
    // An archive already open at the same resolved path is raised instead of being read twice, and
    // counts as a successful open.
    if (Document *open = documentAtPath(path)) {
        m_ui.raiseArchiveWindow(*open);
        return open;
    }
    auto document = std::make_unique<Document>();
    // Until adopt gives it a window, the archive shows its alerts through the opening UI.
    document->setUi(&m_ui.openingUi());
    DocumentError error;
    // On a failed read, the failure is reported as the caller chose, and the unique_ptr destroys
    // the half-opened archive on return.
    if (!document->readFromURL(QFileInfo(path).absoluteFilePath(), packageformat::typeName, &error)) {
        reportOpenFailure(path, error, presentation);
        return nullptr;
    }
    // Only a successful open reaches the recent list, and it is noted before adopt moves the
    // archive away.
    noteRecentArchive(path);
    return adopt(std::move(document));
}

void ApplicationController::noteRecentArchive(const QString &path)
{
    // The absolute form is stored, so a relative argument still names the same package later.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_recent.add(absolute);
    m_ui.noteRecentlyUsed(absolute);
    Q_EMIT recentArchivesChanged();
}

QList<Document *> ApplicationController::documents() const
{
    QList<Document *> open;
    // A QPointer turns null once its window destroys the archive, so closed archives are filtered
    // out here, although their entries stay in m_documents.
    for (const QPointer<Document> &document : m_documents) {
        if (document)
            open.append(document.data());
    }
    return open;
}

Document *ApplicationController::documentAtPath(const QString &path) const
{
    const QString identity = identityOf(path);
    for (Document *document : documents()) {
        // Untitled archives have no package path and never match.
        if (!document->packagePath().isEmpty() && identityOf(document->packagePath()) == identity)
            return document;
    }
    return nullptr;
}

void ApplicationController::terminate()
{
    // A second quit command while one is running is ignored.
    if (m_terminating)
        return;
    m_terminating = true;
    // The order is fixed here: archives opened during the quit are not walked, and ones closed
    // meanwhile turn null and are skipped.
    m_quitOrder.clear();
    for (Document *document : documents())
        m_quitOrder.append(document);
    quitStep(0);
}

std::function<void()> ApplicationController::terminationRequest()
{
    // The callable holds only a guarded pointer to the controller, so calling it after the
    // controller is destroyed does nothing.
    return [controller = QPointer<ApplicationController>(this)] {
        if (controller)
            controller->terminate();
    };
}

void ApplicationController::quitStep(qsizetype index)
{
    // Each call handles at most one save and then returns; the timer callback resumes the walk at
    // index + 1.
    for (; index < m_quitOrder.size(); ++index) {
        Document *document = m_quitOrder.at(index);
        if (!document)
            continue;
        // Only a never-saved archive can ask; one without changes is passed over with no save at
        // all.
        if (isUntitled(*document)) {
            if (!needsUnsavedQuestion(*document))
                continue;
            // unsavedAnswerForButton maps the first button to Save, the second to Discard, and any
            // other answer to Cancel.
            switch (unsavedAnswerForButton(m_ui.runAlert(unsavedChangesAlert(*document)))) {
            case UnsavedAnswer::Discard:
                continue;
            case UnsavedAnswer::Cancel:
                // The empty reason marks a user cancel, so refuseTermination shows no error alert.
                refuseTermination({});
                return;
            case UnsavedAnswer::Save:
                // Save leaves the switch and falls through to the delayed save below, the same
                // path a titled archive takes.
                break;
            }
        }
        // Every archive saved on disk is saved once more, so that none stays marked as open here.
        QTimer::singleShot(scaledDelay(360ms), this, [this, index] {
            // The archive is looked up again, because it may have closed during the delay; value()
            // answers a null pointer out of range.
            Document *document = m_quitOrder.value(index);
            if (document) {
                QString error;
                // A failed save ends the quit with the save's error text, and no later archive is
                // saved.
                if (!document->saveReleasingOpenMarker(&error)) {
                    refuseTermination(error);
                    return;
                }
            }
            quitStep(index + 1);
        });
        return;
    }
    // Reached only after every archive in the order has been saved or passed over; the flag is
    // reset before quitNow ends the process.
    m_terminating = false;
    m_ui.quitNow();
}

void ApplicationController::refuseTermination(const QString &reason)
{
    // Resetting the flag and the order lets a later quit command start over.
    m_terminating = false;
    m_quitOrder.clear();
    if (!reason.isEmpty()) {
        AlertRequest alert;
        alert.style = AlertRequest::Style::Critical;
        alert.title = localizedString(u"Error!"_s);
        // The save error follows the localized message after a blank line.
        alert.text = localizedString(u"QUIT_SAVE_FAILED_ALERT"_s) + u"\n\n"_s + reason;
        alert.buttons = {localizedString(u"OK"_s)};
        m_ui.runAlert(alert);
    }
    // Emitted both for a cancel, with an empty reason, and for a failed save.
    Q_EMIT terminationRefused(reason);
}

void ApplicationController::openSupportWebsite()
{
    openLocalizedAddress(u"HALVYN_SUPPORT_URL"_s);
}

void ApplicationController::openManualWebsite()
{
    openLocalizedAddress(u"VELLORA_MANUAL_URL"_s);
}

void ApplicationController::openLocalizedAddress(const QString &key)
{
    const QUrl address(localizedString(key));
    // A missing translation or a relative address opens nothing; only a valid absolute URL goes to
    // the browser.
    if (address.isValid() && !address.isRelative())
        m_ui.openInBrowser(address);
}

Document *ApplicationController::adopt(std::unique_ptr<Document> document)
{
    // The raw pointer is taken before the unique_ptr moves to the window, which owns the archive
    // from then on.
    Document *open = document.get();
    m_documents.append(open);
    m_ui.showArchiveWindow(std::move(document));
    return open;
}

void ApplicationController::reportOpenFailure(const QString &path, const DocumentError &error,
                                              Presentation presentation)
{
    qCWarning(velloraLog).noquote() << u"Unable to open document: %1, %2"_s.arg(path, describe(error));
    // Every failure is logged; no alert is shown when the caller chose the log or when the user
    // declined the open.
    if (presentation == Presentation::Log || error.declinedByUser)
        return;
    AlertRequest alert;
    alert.style = AlertRequest::Style::Critical;
    alert.title = error.description;
    // The reason and the suggestion are joined by a blank line and trimmed: a reason "x" with an
    // empty suggestion gives "x", with no trailing blank lines.
    alert.text = QStringList{error.failureReason, error.recoverySuggestion}.join(u"\n\n"_s).trimmed();
    alert.buttons = {localizedString(u"OK"_s)};
    m_ui.runAlert(alert);
}
