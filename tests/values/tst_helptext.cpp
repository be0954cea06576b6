/*
 * Tests the help and hint helpers. These map a view tag to a help text key, wrap text and a link
 * in the HTML frame the popovers show, and turn that HTML into Latin-1 bytes without losing
 * characters. They also give popover sizes, the rectangle of the hint tip and its anchor, the
 * opacity of the hint icon, and the user setting that turns help links off. Most checks are
 * data-driven and compare against exact strings, sizes or rectangles. The settings test removes
 * its key before and after, so the stored preferences are left as they were.
 */
#include "platform/system/usersettings.h"
#include "values/helptext.h"

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class HelpTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tags 0 to 4 each map to their own key; every other tag, below or above that range, falls
    // back to the default key.
    void keyByTag_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("key");
        QTest::newRow("main") << 0 << u"Info_Main"_s;
        QTest::newRow("document") << 1 << u"Info_Document"_s;
        QTest::newRow("scanner") << 2 << u"Info_Scanner"_s;
        QTest::newRow("group") << 3 << u"Info_Group"_s;
        QTest::newRow("batch") << 4 << u"Info_Batch"_s;
        QTest::newRow("past the table") << 5 << u"Info_Default"_s;
        QTest::newRow("far past") << 7 << u"Info_Default"_s;
        QTest::newRow("negative") << -1 << u"Info_Default"_s;
    }
    void keyByTag()
    {
        QFETCH(int, tag);
        QFETCH(QString, key);
        QCOMPARE(helpKeyForTag(tag), key);
    }

    void framesAroundTextAndLink()
    {
        // The two frames differ only in their style: the hint sets a text colour, the help frame
        // does not. Text and link are placed between the body tags, separated by spaces.
        QCOMPARE(helpHtml(u"<p>Text</p>"_s, u"<a href=\"x\">More</a>"_s),
                 u"<head><style type=\"text/css\">body {background-color: transparent;font-size: 12px; "
                 u"}</style></head><body> <p>Text</p> <a href=\"x\">More</a> <body>"_s);
        QCOMPARE(hintHtml(u"T"_s, u"L"_s),
                 u"<head><style type=\"text/css\">body {background-color: transparent;font-size: "
                 u"12px;color: #424242;}</style></head><body> T L <body>"_s);
    }

    // Latin-1 letters go as single bytes; anything beyond survives as a character reference.
    void latin1StepLosesNoLetter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Pure ASCII comes through byte for byte.
        QTest::newRow("ascii") << u"Hilfe"_s << QByteArray("Hilfe");
        // Ü lies inside Latin-1, so it becomes the single byte 0xDC and not a reference.
        QTest::newRow("umlaut") << u"Übersicht"_s
                                << QByteArray("\xdc"
                                              "bersicht");
        // € is outside Latin-1, so latin1Html writes a decimal character reference in its place.
        QTest::newRow("euro") << u"5 €"_s << QByteArray("5 &#8364;");
        // A character outside the basic plane becomes one reference for the whole code point, not
        // one for each surrogate half.
        QTest::newRow("beyond the basic plane") << u"a😀b"_s << QByteArray("a&#128512;b");
        // A combining mark stays a separate reference after its base letter; no composition to é
        // takes place.
        QTest::newRow("combining mark") << u"e\u0301"_s << QByteArray("e&#769;");
    }
    void latin1StepLosesNoLetter()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(latin1Html(text), bytes);
        // Parses the help HTML back into a document, so the test checks that the bytes decode to
        // the same text and not only the bytes themselves.
        const std::unique_ptr<QTextDocument> parsed =
            styledTextFromHtml(helpHtml(text, u"<a href=\"h\">Link</a>"_s));
        // trimmed() drops the spaces the frame puts around the body; text and link remain joined
        // by one space.
        QCOMPARE(parsed->toPlainText().trimmed(), text + u" Link"_s);
    }

    void popoverSize_data()
    {
        QTest::addColumn<qreal>("textHeight");
        QTest::addColumn<qreal>("maxWidth");
        QTest::addColumn<QSizeF>("size");
        // Height is the text height plus 5 % plus 30: 100 gives 105, then 135.
        QTest::newRow("help, h 100") << qreal(100) << helpPopoverMaxWidth << QSizeF(630, 135);
        // 40 plus 5 % is 42, plus 30 is 72.
        QTest::newRow("hint, h 40") << qreal(40) << hintPopoverMaxWidth << QSizeF(259, 72);
        // Even with no text the height is 30, the fixed part alone.
        QTest::newRow("empty") << qreal(0) << helpPopoverMaxWidth << QSizeF(630, 30);
        // 33.3 in single precision, plus 5 %, back in double.
        QTest::newRow("single precision")
            << qreal(33.3) << qreal(600) << QSizeF(630, qreal(33.3f + 33.3f / 100.0f * 5.0f) + 30);
    }
    void popoverSize()
    {
        QFETCH(qreal, textHeight);
        QFETCH(qreal, maxWidth);
        QFETCH(QSizeF, size);
        QCOMPARE(messagePopoverContentSize(textHeight, maxWidth), size);
    }

    void tipRect_data()
    {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<qreal>("textWidth");
        QTest::addColumn<QRectF>("tip");
        // With room, the tip sits at the right end: 78 wide, x is 200 − 78 + 1 = 123, one unit
        // down.
        QTest::newRow("room at the right end")
            << QRectF(0, 0, 200, 22) << qreal(60) << QRectF(123, 1, 78, 22);
        // When the bounds are exactly 78 wide, the same rule gives x = 1.
        QTest::newRow("exactly fits") << QRectF(0, 0, 78, 22) << qreal(60) << QRectF(1, 1, 78, 22);
        // Bounds narrower than the tip shrink it to the bounds width, 70, and x becomes 2.
        QTest::newRow("text too wide") << QRectF(0, 0, 70, 22) << qreal(60) << QRectF(2, 1, 70, 22);
    }
    void tipRect()
    {
        QFETCH(QRectF, bounds);
        QFETCH(qreal, textWidth);
        QFETCH(QRectF, tip);
        QCOMPARE(hintTipRect(bounds, textWidth), tip);
        // The anchor always starts at the tip's corner, is 16 wide and 4 taller than the tip.
        QCOMPARE(hintPopoverAnchorRect(tip), QRectF(tip.x(), tip.y(), 16, tip.height() + 4));
    }

    void iconOpacity_data()
    {
        QTest::addColumn<bool>("pointerInside");
        QTest::addColumn<bool>("showHint");
        QTest::addColumn<bool>("alwaysShowHint");
        QTest::addColumn<bool>("isSetupHint");
        QTest::addColumn<qreal>("opacity"); // negative: not drawn
        // An icon with a hint is drawn fully while the pointer is over it.
        QTest::newRow("pointer over a hinted field") << true << true << false << false << qreal(1.0);
        // alwaysShowHint keeps the icon drawn with the pointer away, but only together with
        // showHint.
        QTest::newRow("always shown, pointer away") << false << true << true << false << qreal(1.0);
        QTest::newRow("always without showHint") << false << false << true << false << qreal(-1);
        // Without alwaysShowHint, a hinted icon is hidden once the pointer leaves.
        QTest::newRow("pointer away, hinted") << false << true << false << false << qreal(-1);
        // A setup field without a hint still shows a faint icon at 0.2 when the pointer is away.
        QTest::newRow("setup field, pointer away") << false << false << false << true << qreal(0.2);
        QTest::newRow("setup field with hint, pointer over") << true << true << false << true << qreal(1.0);
        // No hint and no setup flag: nothing is drawn even under the pointer.
        QTest::newRow("pointer over an unhinted field") << true << false << false << false << qreal(-1);
    }
    void iconOpacity()
    {
        QFETCH(bool, pointerInside);
        QFETCH(bool, showHint);
        QFETCH(bool, alwaysShowHint);
        QFETCH(bool, isSetupHint);
        QFETCH(qreal, opacity);
        const std::optional<qreal> drawn =
            hintIconOpacity({showHint, alwaysShowHint, isSetupHint}, pointerInside);
        // value_or(-1) maps an empty optional to the −1 used in the rows for "not drawn".
        QCOMPARE(drawn.value_or(-1), opacity);
    }

    void helpLinksSetting()
    {
        // Removing the key first makes the default apply, which must leave help links enabled.
        userSettings()->remove(u"prefs_DisableHelpLinks"_s);
        QVERIFY(!helpLinksDisabled());
        userSettings()->setValue(u"prefs_DisableHelpLinks"_s, true);
        QVERIFY(helpLinksDisabled());
        // Removed again so a stored true does not reach later runs or other tests sharing the
        // settings.
        userSettings()->remove(u"prefs_DisableHelpLinks"_s);
    }
};

QTEST_MAIN(HelpTextTest)
#include "tst_helptext.moc"
