#pragma once

#include <QObject>
#include <QString>

class Document;

// Verifies an archive in the background and keeps the verdict that the archive information shows:
// whether a verification runs, whether the last one found everything intact, and the verdict
// text, which it also hands to the archive controller. Failures go to the integrity log file.
class IntegrityVerifier final : public QObject
{
    Q_OBJECT

public:
    explicit IntegrityVerifier(Document &document, QObject *parent = nullptr);

    bool isValidating() const { return m_isValidating; }
    bool isDataInteger() const { return m_isDataInteger; }
    QString integrityString() const { return m_integrityString; }

    // Starts a verification of the archive as stored in its database file (see verifyArchive) and
    // returns at once. An archive that cannot be verified yet only says so, 1.08 s later.
    void validateIntegrety();

    // "Vellora_Integrity_Log.txt" in the user's documents folder.
    static QString integrityLogPath();
    // Replaces the integrity log with `failureText`; false and the reason when it cannot be written.
    static bool writeIntegrityLog(const QString &failureText, QString *errorString);

Q_SIGNALS:
    // The running state, the result or the verdict text changed.
    void stateChanged();

private:
    void setVerdict(const QString &key);

    Document &m_document;
    bool m_isValidating = false;
    bool m_isDataInteger = false;
    QString m_integrityString;
};
