#pragma once

#include "app/sheets/sheet.h"

#include <memory>

class VelloraGroup;

// Edits a group: its title, description, colour and lock.
class GroupSheet final : public Sheet
{
    Q_OBJECT

public:
    GroupSheet(const std::shared_ptr<VelloraGroup> &group, bool offersCancel, QWidget *parent);
};
