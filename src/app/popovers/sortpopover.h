#pragma once

#include "app/popovers/popover.h"

class Document;
class MainView;
class QButtonGroup;

// The order of the documents list: one of nine keys and a direction. A choice is stored in the
// archive's settings at once (the archive counts as changed) and the lists take the new order.
class SortPopover final : public Popover
{
    Q_OBJECT

public:
    SortPopover(Document &document, MainView &mainView, QWidget *parent = nullptr);

    QButtonGroup *keyButtons() const { return m_keys; }
    QButtonGroup *directionButtons() const { return m_directions; }

private:
    void showSettings();
    void apply(const QString &setting, qint64 value);

    Document &m_document;
    MainView &m_mainView;
    QButtonGroup *m_keys = nullptr;
    QButtonGroup *m_directions = nullptr;
};
