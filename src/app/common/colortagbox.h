#pragma once

#include <QComboBox>

// Chooses a record's or group's colour tag: the seven colours (0 … 6) or none (7).
class ColorTagBox final : public QComboBox
{
    Q_OBJECT

public:
    static constexpr qint64 noColor = 7;

    explicit ColorTagBox(QWidget *parent = nullptr);

    qint64 colorTag() const;
    void setColorTag(qint64 tag);
};
