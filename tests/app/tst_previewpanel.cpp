/*
 * Tests the preview panel of an archive's main view: showing and hiding it from the keyboard, the
 * page picked for each kind of file, the limits on long text and oversized pictures, drawing PDF
 * pages only as they come into view, and handing the stored copy to the desktop. PreviewWindow
 * builds a saved archive whose one group holds the given files, attaches a main view widget to it
 * and selects that group. showRecord then selects a row and waits for the panel's previewShown
 * signal. Fixture files are read from the VELLORA_PREVIEW_FIXTURES directory, and multi-page PDFs
 * are written in memory by manyPagesPdf.
 */
#include "../manage/importfixture.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/preview/pdfpageview.h"
#include "app/preview/previewpanel.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "manage/recordbuilder.h"
#include "model/velloradocument.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixtureBytes(const QString &name)
{
    QFile file(QStringLiteral(VELLORA_PREVIEW_FIXTURES "/") + name);
    // Returns an empty array when the fixture cannot be opened; showsEachKindOfFile rejects empty
    // bytes before going further.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PDF of `count` pages, each a coloured A6 sheet.
QByteArray manyPagesPdf(int count)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writes straight into bytes through the buffer, so no file is needed.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    for (int page = 0; page < count; ++page) {
        // The writer begins with one page, so newPage is called only before each page after the
        // first.
        if (page > 0)
            writer.newPage();
        // Each page gets a different hue, page * 7 modulo 360: page 0 gets 0 and page 52 gets 364
        // % 360 = 4.
        painter.fillRect(QRect(0, 0, 400, 400), QColor::fromHsv(page * 7 % 360, 200, 220));
    }
    // Ends the painter so the PDF is finished in bytes before they are returned.
    painter.end();
    return bytes;
}

// Receives what "Open with the default application" hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

// The main view of a saved archive whose one group holds the given files, that group selected.
struct PreviewWindow : ImportFixture
{
    MainViewWidget widget;
    // Declared after widget, which it takes by reference, so widget is built first.
    MainView mainView{document, widget};
    QList<std::shared_ptr<VelloraDocument>> records;

    explicit PreviewWindow(const QList<std::pair<QString, QByteArray>> &files)
    {
        for (const auto &[name, bytes] : files) {
            // A null record is skipped, which leaves records shorter than files and makes saved
            // false below.
            auto record = velloraForURL(document, file(name, bytes), group);
            if (!record)
                continue;
            record->setIsLocked(false);
            records.append(record);
            // Empties the fixture directory's "in" folder after each import.
            QDir(dir.filePath(u"in"_s)).removeRecursively();
        }
        group->setDocuments(records);
        QString error;
        // saved stays true only if the fixture saved, every file was imported and the archive
        // saved now.
        saved = saved && records.size() == files.size() && document.saveDocument(&error);
        widget.resize(900, 500);
        widget.attach(document, &mainView);
        widget.show();
        widget.selectGroup(group);
    }
    // Detaches in the destructor body, before mainView and then widget are destroyed in reverse
    // declaration order.
    ~PreviewWindow() { widget.detach(); }

    PreviewPanel &panel() { return *widget.previewPanel(); }
    QTableView &documents() { return *widget.documentsView(); }

    // Selects the record in the list and waits until the shown panel has it on screen.
    bool showRecord(int row)
    {
        // The spy exists before the row is selected, so a signal sent during the selection is
        // still counted.
        QSignalSpy shown(&panel(), &PreviewPanel::previewShown);
        documents().selectRow(row);
        // Space is pressed only while the panel is hidden, because pressing it on a shown panel
        // would toggle it off.
        if (!panel().isVisible())
            QTest::keyClick(&documents(), Qt::Key_Space);
        // wait only sees signals that arrive during the wait; if previewShown came earlier, wait
        // times out and the non-empty spy still counts as success.
        return shown.wait(5000) || !shown.isEmpty();
    }
};

} // namespace

class TestPreviewPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spaceTogglesAndKeysMoveTheSelection()
    {
        PreviewWindow window({{u"first.txt"_s, "first words"}, {u"second.txt"_s, "second words"}});
        QVERIFY(window.saved);
        // Nothing selected: the command does not show the panel.
        window.widget.generateQuickLook();
        QVERIFY(!window.panel().isVisible());

        QVERIFY(window.showRecord(0));
        QVERIFY(window.panel().isVisible());
        QCOMPARE(window.panel().page(), PreviewPanel::Page::Text);
        auto *text = window.panel().findChild<QPlainTextEdit *>(u"previewText"_s);
        // Each file holds its own name: the list's order is the archive's sort order.
        const auto wordsOfSelection = [&window]() -> QString {
            return window.widget.selectedDocument()->name() + u" words"_s;
        };
        const auto shownFirst = window.widget.selectedDocument();
        QCOMPARE(text->toPlainText(), wordsOfSelection());

        // An arrow pressed in the panel moves the list's selection, and the panel follows.
        QSignalSpy shown(&window.panel(), &PreviewPanel::previewShown);
        // The arrow key is sent to the panel's text view, not to the list.
        QTest::keyClick(text, Qt::Key_Down);
        QVERIFY(window.widget.selectedDocument() != shownFirst);
        QVERIFY(shown.wait(5000));
        QCOMPARE(text->toPlainText(), wordsOfSelection());

        // Space reaching the panel goes to the list too, which toggles the panel off.
        QTest::keyClick(text, Qt::Key_Space);
        QVERIFY(!window.panel().isVisible());
        QTest::keyClick(&window.documents(), Qt::Key_Space);
        QVERIFY(window.panel().isVisible());
        QTest::keyClick(&window.panel(), Qt::Key_Escape);
        QVERIFY(!window.panel().isVisible());
        // The command hides a shown panel and hands the focus to the list.
        window.widget.generateQuickLook();
        QVERIFY(window.panel().isVisible());
        window.widget.generateQuickLook();
        QVERIFY(!window.panel().isVisible());
    }

    void showsEachKindOfFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("messageKey");
        using Page = PreviewPanel::Page;
        QTest::newRow("pdf") << u"two-pages.pdf"_s << fixtureBytes(u"two-pages.pdf"_s) << int(Page::Pdf)
                             << QString();
        QTest::newRow("image") << u"photo.jpg"_s << fixtureBytes(u"rotated-exif6.jpg"_s) << int(Page::Image)
                               << QString();
        QTest::newRow("text") << u"note.txt"_s << fixtureBytes(u"note.txt"_s) << int(Page::Text) << QString();
        // Four header bytes followed by 3000 zero bytes, a file that is neither PDF, picture nor
        // text.
        QTest::newRow("other") << u"bundle.zip"_s << QByteArray("PK\x03\x04").append(3000, '\0')
                               << int(Page::Other) << QString();
        QTest::newRow("broken pdf") << u"broken.pdf"_s << fixtureBytes(u"broken.pdf"_s) << int(Page::Message)
                                    << u"PREVIEW_PDF_BROKEN"_s;
        QTest::newRow("encrypted pdf") << u"locked.pdf"_s << fixtureBytes(u"encrypted.pdf"_s)
                                       << int(Page::Message) << u"PREVIEW_PDF_LOCKED"_s;
        QTest::newRow("absurd picture") << u"huge.png"_s << fixtureBytes(u"huge-dimensions.png"_s)
                                        << int(Page::Message) << u"PREVIEW_IMAGE_TOO_LARGE"_s;
    }

    void showsEachKindOfFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, messageKey);
        QVERIFY(!bytes.isEmpty());
        PreviewWindow window({{fileName, bytes}});
        QVERIFY(window.saved);
        QVERIFY(window.showRecord(0));
        // QTEST compares the shown page with this row's page column.
        QTEST(int(window.panel().page()), "page");
        auto *facts = window.panel().findChild<QLabel *>(u"previewFacts"_s);
        // The facts line shows the file size as formatted for the current locale.
        QVERIFY(facts->text().contains(QLocale().formattedDataSize(bytes.size())));
        QCOMPARE(window.panel().findChild<QLabel *>(u"previewTitle"_s)->text(), fileName);
        if (!messageKey.isEmpty()) {
            // The message is the whole sentence, not a key left untranslated.
            QVERIFY(window.panel().message().startsWith(localizedString(messageKey).left(12)));
            QVERIFY(window.panel().message() != messageKey);
        }
    }

    void pictureKeepsItsOrientation()
    {
        PreviewWindow window({{u"photo.jpg"_s, fixtureBytes(u"rotated-exif6.jpg"_s)}});
        QVERIFY(window.saved);
        QVERIFY(window.showRecord(0));
        const QPixmap picture = window.panel().findChild<QLabel *>(u"previewImage"_s)->pixmap();
        // Stored 120 × 60 with the turn to portrait in its EXIF data.
        QCOMPARE(picture.size(), QSize(60, 120));
    }

    void longTextShowsItsStartOnly()
    {
        const QByteArray line = "Zeile mit Umlauten äöü und mehr\n";
        QByteArray bytes;
        // Appends whole lines until bytes exceed the maximum, so the file is always longer than
        // the panel shows.
        while (bytes.size() <= PreviewPanel::maximumTextBytes)
            bytes += line;
        PreviewWindow window({{u"long.txt"_s, bytes}});
        QVERIFY(window.saved);
        QVERIFY(window.showRecord(0));
        QCOMPARE(window.panel().page(), PreviewPanel::Page::Text);
        const QString shown = window.panel().findChild<QPlainTextEdit *>(u"previewText"_s)->toPlainText();
        // At most the maximum in UTF-8 bytes, and with no replacement character, so the cut did
        // not split a multi-byte character such as the umlauts.
        QVERIFY(shown.toUtf8().size() <= PreviewPanel::maximumTextBytes);
        QVERIFY(shown.startsWith(QString::fromUtf8(line)));
        QVERIFY(!shown.contains(QChar::ReplacementCharacter));
        // The note telling that only the start is shown is visible within the panel.
        QVERIFY(window.panel().findChild<QLabel *>(u"previewTextNote"_s)->isVisibleTo(&window.panel()));
    }

    void pdfPagesAreDrawnWhenSeenAndSharp()
    {
        constexpr int pageCount = 120;
        PreviewWindow window({{u"long.pdf"_s, manyPagesPdf(pageCount)}});
        QVERIFY(window.saved);
        QVERIFY(window.showRecord(0));
        QCOMPARE(window.panel().page(), PreviewPanel::Page::Pdf);
        PdfPageView *view = window.panel().pdfView();
        // Waits until the panel has drawn exactly the pages that are in view.
        QTRY_VERIFY(!view->visiblePages().isEmpty() && view->renderedPages() == view->visiblePages());
        QVERIFY(view->visiblePages().size() < 5);
        // Drawn at the screen's pixel ratio: as many pixels as the page takes on screen.
        const QImage first = view->renderedImage(0);
        const qreal ratio = view->devicePixelRatioF();
        // The checks below assume a device pixel ratio of 2.
        QCOMPARE(ratio, 2.0);
        // Pixel size divided by the ratio gives the size on screen: an image 800 pixels wide at
        // ratio 2 covers 400 logical units, which must match the page rectangle within one unit.
        const QSizeF logical = QSizeF(first.size()) / ratio;
        QVERIFY(qAbs(logical.width() - view->pageRect(0).width()) <= 1);

        // Only what scrolls into view is drawn, and only a few pictures are kept.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        // Scrolling to the end draws the last page, while the middle page, never in view, is not
        // drawn.
        QTRY_VERIFY(view->renderedPages().contains(pageCount - 1));
        QVERIFY(!view->renderedPages().contains(pageCount / 2));

        // Zooming draws the visible pages afresh at the new scale.
        const QSize before = view->renderedImage(pageCount - 1).size();
        view->zoomIn();
        QTRY_VERIFY(view->renderedPages().contains(pageCount - 1) &&
                    view->renderedImage(pageCount - 1).width() > before.width());
    }

    void opensTheCopyWithTheDesktop()
    {
        PreviewWindow window({{u"note.txt"_s, "words"}});
        QVERIFY(window.saved);
        UrlCatcher catcher;
        // Routes file addresses to the catcher so no desktop application opens; it is removed
        // again after the click.
        QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
        QVERIFY(window.showRecord(0));
        window.panel().findChild<QPushButton *>(u"previewOpenButton"_s)->click();
        QDesktopServices::unsetUrlHandler(u"file"_s);
        QCOMPARE(catcher.urls.size(), 1);
        // The address handed over is the panel's shown copy, and reading that copy returns the
        // imported bytes.
        QCOMPARE(catcher.urls.first().toLocalFile(), window.panel().shownPath());
        QFile copy(window.panel().shownPath());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("words"));
    }
};

QTEST_MAIN(TestPreviewPanel)
#include "tst_previewpanel.moc"
