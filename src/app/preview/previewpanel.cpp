/*
 * Shows a preview of one file in a tool window. showPreviewItem increments m_request and, for a
 * Ready item, starts a job on a one-thread pool that reads only what the file's content kind needs
 * into a Loaded. The job posts its result to showLoaded, which drops it if a newer request has
 * started, then fills one of the stack's pages. Messages are kept as a base key plus arguments, so
 * translateMessage can rebuild them when the language changes. An event filter on the panel and
 * its children forwards most key presses to the documents list. The window's geometry is saved in
 * the user settings on each hide and restored at construction.
 */
#include "app/preview/previewpanel.h"

#include "app/common/themeicon.h"
#include "app/common/widgetlocalization.h"
#include "app/preview/pdfpageview.h"
#include "localize/localizedstring.h"
#include "localize/relocalization.h"
#include "platform/preview/filekind.h"
#include "platform/preview/mimeicon.h"
#include "platform/preview/pdfpages.h"
#include "platform/preview/previewcontent.h"
#include "platform/system/usersettings.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vellora::preview::PdfPages;
using vellora::preview::PreviewContent;

namespace {

// Pictures are decoded for a box this many logical pixels wide, at the screen's pixel ratio.
constexpr int imageBox = 1024;
// The icon's size on the Other page in logical pixels; it is multiplied by the ratio when
// requested.
constexpr int iconSize = 128;

QString facts(const QString &kind, qint64 size)
{
    // The kind and the size are filled into the localized pattern; in an English locale, 1536
    // bytes reads as "1.50 KiB".
    return localizedString(u"PREVIEW_FILE_FACTS"_s).arg(kind, QLocale().formattedDataSize(size));
}

// The picture scaled down, never up, to fit `box` logical pixels.
QPixmap fitted(const QImage &image, QSize box)
{
    // The picture carries the device-pixel ratio set on the worker. At ratio 2, a 2048×1536
    // picture is 1024×768 logical; in a 500×500 box it becomes 500×375 logical, or 1000×750 device
    // pixels.
    const qreal ratio = image.devicePixelRatio();
    const QSize logical = (QSizeF(image.size()) / ratio).toSize();
    // An empty box, or a picture that already fits, is shown at its own size.
    if (box.isEmpty() || (logical.width() <= box.width() && logical.height() <= box.height()))
        return QPixmap::fromImage(image);
    QImage scaled = image.scaled(logical.scaled(box, Qt::KeepAspectRatio) * ratio, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    // The ratio is set on the scaled copy, so the label draws it at its logical size.
    scaled.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(scaled);
}

} // namespace

// The file read on the worker: only what its content needs.
struct PreviewPanel::Loaded
{
    // The job fills this struct, and it is then copied by value into the queued call. Which fields
    // matter depends on `content`.
    PreviewContent content = PreviewContent::Other;
    QString kind;
    qint64 size = 0;
    std::shared_ptr<PdfPages> pdf;
    PdfPages::Failure pdfFailure = PdfPages::Failure::None;
    vellora::preview::ImagePreview image;
    vellora::preview::TextPreview text;
    QImage icon;
};

// Qt::Tool makes the panel a tool window belonging to `window`.
PreviewPanel::PreviewPanel(QWidget *documentsList, QWidget *window)
    : QWidget(window, Qt::Tool), m_documentsList(documentsList)
{
    setObjectName(u"previewPanel"_s);
    widgetlocalization::localizeWindowTitle(*this, localizationKey(u"PREVIEW_WINDOW_TITLE"));
    // With one worker, jobs run one after another in the order they were started.
    m_pool.setMaxThreadCount(1);

    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(u"previewTitle"_s);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setTextFormat(Qt::PlainText);
    m_facts = new QLabel(this);
    m_facts->setObjectName(u"previewFacts"_s);
    m_facts->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title);
    layout->addWidget(m_facts);

    m_stack = new QStackedWidget(this);
    m_message = new QLabel(m_stack);
    m_message->setObjectName(u"previewMessage"_s);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_stack->addWidget(m_message);
    // The message is rebuilt from its stored key and arguments whenever relocalization calls back.
    relocalization::subscribe(*m_message, [this] { translateMessage(); });

    m_pdfView = new PdfPageView(m_stack);
    m_stack->addWidget(m_pdfView);

    m_imageArea = new QScrollArea(m_stack);
    m_imageArea->setObjectName(u"previewImageArea"_s);
    m_imageArea->setAlignment(Qt::AlignCenter);
    m_imageArea->setBackgroundRole(QPalette::Dark);
    m_image = new QLabel(m_imageArea);
    m_image->setObjectName(u"previewImage"_s);
    m_imageArea->setWidget(m_image);
    m_stack->addWidget(m_imageArea);

    m_textPage = new QWidget(m_stack);
    auto *textLayout = new QVBoxLayout(m_textPage);
    textLayout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(m_textPage);
    m_text->setObjectName(u"previewText"_s);
    m_text->setReadOnly(true);
    m_textNote = new QLabel(m_textPage);
    m_textNote->setObjectName(u"previewTextNote"_s);
    textLayout->addWidget(m_text);
    textLayout->addWidget(m_textNote);
    m_stack->addWidget(m_textPage);

    auto *other = new QWidget(m_stack);
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addStretch();
    m_otherIcon = new QLabel(other);
    m_otherIcon->setObjectName(u"previewIcon"_s);
    m_otherIcon->setAlignment(Qt::AlignCenter);
    m_otherName = new QLabel(other);
    m_otherName->setObjectName(u"previewOtherName"_s);
    m_otherName->setAlignment(Qt::AlignCenter);
    m_otherName->setTextFormat(Qt::PlainText);
    m_otherName->setFont(titleFont);
    m_otherFacts = new QLabel(other);
    m_otherFacts->setObjectName(u"previewOtherFacts"_s);
    m_otherFacts->setAlignment(Qt::AlignCenter);
    m_otherFacts->setTextFormat(Qt::PlainText);
    otherLayout->addWidget(m_otherIcon);
    otherLayout->addWidget(m_otherName);
    otherLayout->addWidget(m_otherFacts);
    otherLayout->addStretch();
    m_stack->addWidget(other);
    layout->addWidget(m_stack, 1);

    auto *buttons = new QHBoxLayout;
    m_zoomOut = new QToolButton(this);
    m_zoomOut->setObjectName(u"previewZoomOut"_s);
    m_zoomOut->setIcon(themeIcon(u"zoom-out"_s));
    widgetlocalization::localizeAccessibleName(*m_zoomOut, localizationKey(u"PREVIEW_ZOOM_OUT"));
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_zoomIn = new QToolButton(this);
    m_zoomIn->setObjectName(u"previewZoomIn"_s);
    m_zoomIn->setIcon(themeIcon(u"zoom-in"_s));
    widgetlocalization::localizeAccessibleName(*m_zoomIn, localizationKey(u"PREVIEW_ZOOM_IN"));
    m_zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(m_zoomOut, &QToolButton::clicked, m_pdfView, &PdfPageView::zoomOut);
    connect(m_zoomIn, &QToolButton::clicked, m_pdfView, &PdfPageView::zoomIn);
    m_open = new QPushButton(this);
    m_open->setObjectName(u"previewOpenButton"_s);
    widgetlocalization::localize(*m_open, localizationKey(u"PREVIEW_OPEN_DEFAULT"));
    connect(m_open, &QPushButton::clicked, this, &PreviewPanel::openWithDefaultApplication);
    buttons->addWidget(m_zoomOut);
    buttons->addWidget(m_zoomIn);
    buttons->addStretch();
    buttons->addWidget(m_open);
    layout->addLayout(buttons);

    // Only widgets that exist at this point receive the filter.
    installEventFilter(this);
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);

    resize(560, 680);
    // Data that restoreGeometry cannot use, including an absent setting, leaves the 560×680 size
    // in place.
    restoreGeometry(userSettings()->value(u"previewPanelGeometry"_s).toByteArray());
    // The panel starts in the None state, with the no-document message and a previewShown signal.
    showPreviewItem({});
}

PreviewPanel::~PreviewPanel()
{
    m_request = 0;
    // Blocks until the job in progress has finished.
    m_pool.waitForDone();
}

PreviewPanel::Page PreviewPanel::page() const
{
    // The stack's indices follow the order of the addWidget calls (message, PDF, image, text,
    // other), and Page's values are used as those indices.
    return Page(m_stack->currentIndex());
}

QString PreviewPanel::message() const
{
    // The text is empty while any other page is shown.
    return page() == Page::Message ? m_message->text() : QString();
}

bool PreviewPanel::isPreviewPanelShown() const
{
    return isVisible();
}

void PreviewPanel::showPreviewPanel()
{
    show();
    // Raising and activating brings an already shown panel in front of other windows and gives it
    // focus.
    raise();
    activateWindow();
}

void PreviewPanel::hidePreviewPanel()
{
    hide();
}

void PreviewPanel::focusDocumentsList()
{
    // m_documentsList may be null, in which case focus stays where it is.
    if (m_documentsList)
        m_documentsList->setFocus(Qt::OtherFocusReason);
}

void PreviewPanel::hideEvent(QHideEvent *event)
{
    // The geometry is saved on every hide, including one caused by Escape.
    userSettings()->setValue(u"previewPanelGeometry"_s, saveGeometry());
    QWidget::hideEvent(event);
}

void PreviewPanel::showMessage(QStringView base, const QStringList &arguments)
{
    // The base key and arguments are kept so translateMessage can rebuild the text later.
    m_messageBase = base.toString();
    m_messageArguments = arguments;
    translateMessage();
    m_stack->setCurrentIndex(int(Page::Message));
    // Zooming applies only to the PDF page.
    m_zoomIn->setEnabled(false);
    m_zoomOut->setEnabled(false);
}

void PreviewPanel::translateMessage()
{
    // Until a message has been shown there is nothing to translate.
    if (m_messageBase.isEmpty())
        return;
    QString text = relocalization::setBaseText(*m_message, relocalization::stringKey, m_messageBase);
    // Each arg call fills the lowest-numbered remaining placeholder. The too-large message thus
    // gets the width as %1 and the height as %2, for example "12,000" and "9,000".
    for (const QString &argument : std::as_const(m_messageArguments))
        text = text.arg(argument);
    m_message->setText(text);
}

void PreviewPanel::showPreviewItem(const PreviewItem &item)
{
    // Whatever was being read for the item before is no longer wanted.
    const quint64 request = ++m_request;
    // Only a Ready item has a path, so the Open button is enabled only for one.
    m_path = item.state == PreviewItem::State::Ready ? item.path : QString();
    m_open->setEnabled(!m_path.isEmpty());
    m_title->setText(item.fileName);
    m_facts->clear();
    // The previous PDF is released, so its pages are not drawn.
    m_pdfView->setPages(nullptr);
    switch (item.state) {
    case PreviewItem::State::None:
        showMessage(localizationKey(u"PREVIEW_NO_DOCUMENT"));
        // previewShown follows each final state, but not Preparing, which waits for a later item.
        Q_EMIT previewShown();
        return;
    case PreviewItem::State::Preparing:
        showMessage(localizationKey(u"PREVIEW_PREPARING"));
        return;
    case PreviewItem::State::Unavailable:
        showMessage(localizationKey(u"PREVIEW_FILE_UNAVAILABLE"));
        Q_EMIT previewShown();
        return;
    case PreviewItem::State::Ready:
        break;
    }
    // The preparing message stays until showLoaded replaces it.
    showMessage(localizationKey(u"PREVIEW_PREPARING"));
    // The ratio is clamped to 1–4, so the image box runs from 1024 to 4096 pixels; a ratio of 1.5
    // gives 1536.
    const qreal ratio = std::clamp(devicePixelRatioF(), 1.0, 4.0);
    // The job works only on its copies and a local Loaded; `this` is used only to post the result.
    m_pool.start([this, request, path = item.path, ratio] {
        Loaded loaded;
        loaded.content = vellora::preview::previewContentForFile(path);
        loaded.kind = vellora::preview::fileKindForFile(path);
        loaded.size = QFileInfo(path).size();
        switch (loaded.content) {
        case PreviewContent::Pdf:
            // The failure out-parameter lets showLoaded tell a locked PDF from a broken one.
            loaded.pdf = PdfPages::open(path, &loaded.pdfFailure);
            break;
        case PreviewContent::Image:
            loaded.image =
                vellora::preview::readImagePreview(path, qRound(imageBox * ratio), maximumImagePixels);
            loaded.image.image.setDevicePixelRatio(ratio);
            break;
        case PreviewContent::Text:
            loaded.text = vellora::preview::readTextPreview(path, maximumTextBytes);
            break;
        case PreviewContent::Other:
            loaded.icon = QImage::fromData(vellora::preview::mimeIconPng(
                QMimeDatabase().mimeTypeForFile(path), qRound(iconSize * ratio)));
            loaded.icon.setDevicePixelRatio(ratio);
            break;
        }
        // The Loaded is copied into the call queued to the panel's thread.
        QMetaObject::invokeMethod(
            this, [this, request, loaded] { showLoaded(request, loaded); }, Qt::QueuedConnection);
    });
}

void PreviewPanel::showLoaded(quint64 request, const Loaded &loaded)
{
    // m_request grows with each showPreviewItem, so a result from a superseded item no longer
    // matches and is dropped.
    if (request != m_request)
        return;
    // The facts line is set for every content kind, including those that end in a failure message.
    m_facts->setText(facts(loaded.kind, loaded.size));
    switch (loaded.content) {
    case PreviewContent::Pdf:
        if (!loaded.pdf) {
            showMessage(loaded.pdfFailure == PdfPages::Failure::Locked
                            ? localizationKey(u"PREVIEW_PDF_LOCKED")
                            : localizationKey(u"PREVIEW_PDF_BROKEN"));
            break;
        }
        // Shown and given its size first, so that the pages fit its width.
        m_stack->setCurrentIndex(int(Page::Pdf));
        // setGeometry gives the view the stack's size at once, without waiting for the layout, so
        // setPages can fit the pages immediately instead of deferring.
        m_pdfView->setGeometry(m_stack->contentsRect());
        m_pdfView->setPages(loaded.pdf);
        m_zoomIn->setEnabled(true);
        m_zoomOut->setEnabled(true);
        break;
    case PreviewContent::Image:
        if (loaded.image.failure == vellora::preview::ImagePreview::Failure::TooLarge) {
            // The message reports the dimensions that the reader found in the file, formatted for
            // the locale.
            showMessage(localizationKey(u"PREVIEW_IMAGE_TOO_LARGE"),
                        {QLocale().toString(loaded.image.claimedSize.width()),
                         QLocale().toString(loaded.image.claimedSize.height())});
            break;
        }
        if (loaded.image.failure == vellora::preview::ImagePreview::Failure::Unreadable) {
            showMessage(localizationKey(u"PREVIEW_IMAGE_UNREADABLE"));
            break;
        }
        // The picture is fitted inside the stack's area, less 4 pixels each way; a smaller picture
        // keeps its own size.
        m_image->setPixmap(fitted(loaded.image.image, m_stack->contentsRect().size() - QSize(4, 4)));
        m_image->adjustSize();
        m_stack->setCurrentIndex(int(Page::Image));
        break;
    case PreviewContent::Text:
        if (!loaded.text.error.isEmpty()) {
            showMessage(localizationKey(u"PREVIEW_TEXT_UNREADABLE"));
            break;
        }
        m_text->setPlainText(loaded.text.text);
        // The note is shown only when the text was cut short.
        m_textNote->setVisible(loaded.text.truncated);
        m_textNote->setText(
            localizedString(u"PREVIEW_TEXT_TRUNCATED"_s).arg(QLocale().formattedDataSize(maximumTextBytes)));
        m_stack->setCurrentIndex(int(Page::Text));
        break;
    case PreviewContent::Other:
        m_otherIcon->setPixmap(QPixmap::fromImage(loaded.icon));
        // The Other page repeats the title and facts in its centred labels.
        m_otherName->setText(m_title->text());
        m_otherFacts->setText(m_facts->text());
        m_stack->setCurrentIndex(int(Page::Other));
        break;
    }
    // previewShown is also emitted after a failure message, because every case breaks out of the
    // switch.
    Q_EMIT previewShown();
}

void PreviewPanel::openWithDefaultApplication()
{
    // m_path is empty unless the shown item was Ready.
    if (!m_path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_path));
}

bool PreviewPanel::eventFilter(QObject *watched, QEvent *event)
{
    // When forwardKey consumes a key, the event is stopped before QWidget's own filter.
    return forwardKey(watched, event) || QWidget::eventFilter(watched, event);
}

bool PreviewPanel::forwardKey(QObject *watched, QEvent *event)
{
    // Only key presses are forwarded, and only while the documents list exists.
    if (event->type() != QEvent::KeyPress || !m_documentsList)
        return false;
    auto &key = static_cast<QKeyEvent &>(*event);
    // The panel's own keys: moving between its controls, pressing the focused button, its
    // shortcuts, and closing it.
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || key.matches(QKeySequence::ZoomIn) ||
        key.matches(QKeySequence::ZoomOut))
        return false;
    if (key.key() == Qt::Key_Escape) {
        hidePreviewPanel();
        return true;
    }
    // Space, Return and Enter stay with a focused button, so the button can be pressed.
    const bool onButton = qobject_cast<QAbstractButton *>(watched) != nullptr;
    if (onButton && (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter))
        return false;
    // Taken at the widget that received it, so it never reaches a parent's filter as well.
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                   ushort(key.count()));
    // sendEvent delivers the copy synchronously, so the list has handled it before true is
    // returned and the original key press is dropped.
    QCoreApplication::sendEvent(m_documentsList, &copy);
    return true;
}
