#pragma once

#include "manage/previewpanelcontrol.h"

#include <QPointer>
#include <QThreadPool>
#include <QWidget>

class PdfPageView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// The archive window's preview: a tool window that shows the selected record's plain copy as
// PDF pages, a picture, text, or its icon with name, kind and size, and offers to open it in
// the desktop's application for its type. Reading the file happens on a worker. Key presses
// that reach it go to the documents list, so that the arrows move the selection it follows;
// Tab moves between its own controls and Escape closes it.
class PreviewPanel final : public QWidget, public PreviewPanelUi
{
    Q_OBJECT

public:
    // What it shows, for tests and the accessible description.
    enum class Page { Message, Pdf, Image, Text, Other };

    // The text files' start that is shown.
    static constexpr qint64 maximumTextBytes = qint64(1) << 20;
    // Pictures that claim more pixels are not decoded.
    static constexpr qint64 maximumImagePixels = qint64(256) << 20;

    PreviewPanel(QWidget *documentsList, QWidget *window);
    ~PreviewPanel() override;

    Page page() const;
    QString message() const;
    QString shownPath() const { return m_path; }
    PdfPageView *pdfView() const { return m_pdfView; }

    // PreviewPanelUi
    bool isPreviewPanelShown() const override;
    void showPreviewPanel() override;
    void hidePreviewPanel() override;
    void focusDocumentsList() override;
    void showPreviewItem(const PreviewItem &item) override;

Q_SIGNALS:
    // The item's content is on screen (or its failure said).
    void previewShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Loaded;
    // A message from the dictionary, filled with `arguments`; translated again with the language.
    void showMessage(QStringView base, const QStringList &arguments = {});
    void translateMessage();
    void showLoaded(quint64 request, const Loaded &loaded);
    void openWithDefaultApplication();
    bool forwardKey(QObject *watched, QEvent *event);

    QPointer<QWidget> m_documentsList;
    QLabel *m_title = nullptr;
    QLabel *m_facts = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_message = nullptr;
    PdfPageView *m_pdfView = nullptr;
    QScrollArea *m_imageArea = nullptr;
    QLabel *m_image = nullptr;
    QWidget *m_textPage = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_textNote = nullptr;
    QLabel *m_otherIcon = nullptr;
    QLabel *m_otherName = nullptr;
    QLabel *m_otherFacts = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QPushButton *m_open = nullptr;
    QString m_path;
    QString m_messageBase;
    QStringList m_messageArguments;
    quint64 m_request = 0;
    QThreadPool m_pool;
};
