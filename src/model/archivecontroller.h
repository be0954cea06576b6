#pragma once

#include "model/parentnode.h"

#include <QString>

#include <memory>

class VelloraPreferences;

// What the archived objects need of the archive that holds them. The archive controller
// implements it; it ends the change propagation.
class ArchiveController : public ParentNode
{
public:
    ArchiveController *document() const override { return const_cast<ArchiveController *>(this); }

    // The package folder, or an empty text while the archive has never been saved.
    virtual QString packagePath() const = 0;
    // The text that salts every fingerprint and the seal.
    virtual QString sealSalt() const = 0;
    virtual std::shared_ptr<VelloraPreferences> preferences() const = 0;
};
