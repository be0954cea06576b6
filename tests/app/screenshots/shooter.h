// Writes pictures of widgets and alerts into the review folder, named NAME-SUFFIX.png.
#pragma once

#include "app/common/dialogpresenter.h"

#include <QString>
#include <QStringList>

class QWidget;

class Shooter
{
public:
    Shooter(QString folder, QString suffix);

    void shoot(QWidget *widget, const QString &name);
    void shootAlert(QWidget *parent, const AlertRequest &alert, const QString &name);
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    QString m_suffix;
    bool m_failed = false;
};

// An alert as the window shows it: the title and the buttons are dictionary bases.
AlertRequest translatedAlert(AlertRequest::Style style, const QString &title, const QString &text,
                             const QStringList &buttons);
