#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class VelloraContainer;

// The sealed part of the database file: the keyed archive of {"container": the container}, coded
// straight between the model and the bytes. It is the same archive that archivedValue() and the
// keyed archiver make, with the same UIDs, and reads back through the generic unarchiver and
// restoreContainer() alike; this way a large archive is written and read without a tree of
// values in between.

// The archive's bytes; empty with a message when the container holds a value that cannot be
// archived.
QByteArray archiveContainerData(const VelloraContainer &container, QString *errorString);

// The container from the archive's bytes, with every check of the generic unarchiver and of
// restoreContainer(): UID ranges, kinds of value, allowed classes, cycles, depth, counts, and a
// record or list of them reached twice. nullptr and a message when anything does not fit.
std::shared_ptr<VelloraContainer> unarchiveContainerData(QByteArrayView bytes, QString *errorString);
