#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class Document;
class QStackedWidget;
class QToolButton;

// The settings of one archive, with the application's own two, in eight pages chosen from a
// sidebar. Every control writes its setting the moment it changes; Close only hides the window.
// One window per archive, kept while the archive is open.
class PreferencesWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageCount = 8;

    PreferencesWindow(Document &document, QWidget *parent);

    // Brings title and controls up to date with the archive, as each showing does.
    void viewActions();
    // Shows page `index` (0-7); its own button cannot be pressed while it is shown.
    void selectViewWithIndex(int index);
    int viewIndex() const { return m_viewIndex; }
    QToolButton *pageButton(int index) const { return m_pageButtons.at(std::size_t(index)); }

Q_SIGNALS:
    void manualRequested();
    void supportRequested();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateTitle();

    QPointer<Document> m_mainDocument;
    QStackedWidget *m_tabView = nullptr;
    std::array<QToolButton *, pageCount> m_pageButtons{};
    // Each control's way of showing its setting's current value.
    std::vector<std::function<void()>> m_loaders;
    int m_viewIndex = 0;
};
