/*
 * An ArchiveController for tests that counts every valuesChanged call reaching it, with a settable
 * package path, a fixed seal salt and a fresh preferences object.
 */
#pragma once

#include "model/archivecontroller.h"
#include "model/vellorapreferences.h"

// Stands in for the archive controller: counts the changes that reach it.
class FakeArchiveController final : public ArchiveController
{
public:
    void valuesChanged() override { ++changes; }
    QString packagePath() const override { return path; }
    QString sealSalt() const override { return salt; }
    std::shared_ptr<VelloraPreferences> preferences() const override { return settings; }

    int changes = 0;
    QString path;
    QString salt = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFG");
    std::shared_ptr<VelloraPreferences> settings = VelloraPreferences::create();
};
