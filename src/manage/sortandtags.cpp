/*
 * Connects the main view to the archive settings and to the tags. The sort descriptor is rebuilt
 * from the preferences and announced. Tag completion draws on every tag in every group.
 */
#include "manage/mainview.h"

#include "manage/tagcompletion.h"
#include "model/vellorapreferences.h"
#include "package/document.h"

void MainView::applySortDescriptor()
{
    m_sortDescriptor = SortDescriptor::fromSettings(*m_document.preferences());
    Q_EMIT sortDescriptorChanged(m_sortDescriptor);
}

QStringList MainView::allTags() const
{
    return ::allTags(m_document.allGroups());
}

QStringList MainView::tokenFieldCompletionsForSubstring(const QString &substring, qsizetype,
                                                        qsizetype *) const
{
    // The token field's position arguments are ignored, so completions depend only on the typed
    // substring.
    return tagCompletions(allTags(), substring);
}

QString MainView::tokenFieldEditingStringForRepresentedObject(const QVariant &representedObject) const
{
    return representedObject.toString();
}
