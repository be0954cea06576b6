#pragma once

#include "app/popovers/popover.h"
#include "integrity/integrityverifier.h"

class DesktopServices;
class Document;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The archive information: where the archive's package lies (with a button that shows it in the
// file manager), the verdict of a verification that starts when the popover opens, with a busy
// indicator while it runs, any broken seal found when the archive was opened, and buttons that
// open the integrity log and export the audit log.
class ArchiveInfoPopover final : public Popover
{
    Q_OBJECT

public:
    ArchiveInfoPopover(Document &document, DesktopServices &desktop, QWidget *parent = nullptr);

    void popoverViewActions() override;

    const IntegrityVerifier &verifier() const { return m_verifier; }
    QLabel *verdictLabel() const { return m_verdict; }
    QLabel *sealMismatchLabel() const { return m_sealMismatch; }
    QProgressBar *busyIndicator() const { return m_busy; }
    QPushButton *revealButton() const { return m_reveal; }
    QPushButton *openLogButton() const { return m_openLog; }
    QPushButton *exportLogButton() const { return m_exportLog; }

Q_SIGNALS:
    // The user asked for the audit log as PDF; the window builds and saves it.
    void exportLogRequested();

private:
    void showVerdict();

    Document &m_document;
    DesktopServices &m_desktop;
    IntegrityVerifier m_verifier;
    QLineEdit *m_path = nullptr;
    QPushButton *m_reveal = nullptr;
    QLabel *m_verdict = nullptr;
    QLabel *m_sealMismatch = nullptr;
    QProgressBar *m_busy = nullptr;
    QPushButton *m_openLog = nullptr;
    QPushButton *m_exportLog = nullptr;
};
