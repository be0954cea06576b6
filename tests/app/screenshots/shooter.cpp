/*
 * Saves a widget's rendering as folder/NAME-SUFFIX.png and records any failed write, so the caller
 * can report it through failed(). Alerts are built as message boxes, shown, and shot the same way.
 */
#include "shooter.h"

#include "localize/localizedstring.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

Shooter::Shooter(QString folder, QString suffix) : m_folder(std::move(folder)), m_suffix(std::move(suffix)) {}

void Shooter::shoot(QWidget *widget, const QString &name)
{
    // For example, folder "out", name "welcome" and suffix "de" give "out/welcome-de.png". The
    // format follows the extension.
    const QString path = u"%1/%2-%3.png"_s.arg(m_folder, name, m_suffix);
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qUtf8Printable(path));
        m_failed = true;
    }
}

void Shooter::shootAlert(QWidget *parent, const AlertRequest &alert, const QString &name)
{
    // The box is shown without a modal loop, and events are processed once so it is laid out
    // before the grab. The unique_ptr deletes it when the function returns.
    const std::unique_ptr<QMessageBox> box = makeAlertBox(parent, alert);
    box->show();
    QCoreApplication::processEvents();
    shoot(box.get(), name);
}

AlertRequest translatedAlert(AlertRequest::Style style, const QString &title, const QString &text,
                             const QStringList &buttons)
{
    // Only the title and the buttons pass through localizedString. Callers localize the text
    // themselves, often in parts.
    QStringList translated;
    for (const QString &button : buttons)
        translated.append(localizedString(button));
    return {style, localizedString(title), text, translated};
}
