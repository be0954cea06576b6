#pragma once

#include <QLineEdit>

#include <functional>

class QStringListModel;

// Tags typed as a comma-separated list; the tag being typed is completed from the tags the archive
// uses already.
class TagField final : public QLineEdit
{
    Q_OBJECT

public:
    using Completions = std::function<QStringList(const QString &prefix)>;

    TagField(const QStringList &tags, Completions completions, QWidget *parent = nullptr);

    QStringList tags() const;

Q_SIGNALS:
    void tagsEdited(const QStringList &tags);

private:
    void offerCompletions();
    void insertCompletion(const QString &tag);

    Completions m_completions;
    QStringListModel *m_model = nullptr;
};
