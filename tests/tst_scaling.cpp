#include "app/frmMain.h"
#include "support.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QtTest>

// The main window on a scaled screen. CTest runs this at 1x and again with
// QT_SCALE_FACTOR at 1.5 and 2.
class tst_scaling : public QObject
{
    Q_OBJECT
private slots:
    void placeIsSavedAsLoaded_data();
    void placeIsSavedAsLoaded();
    void fieldsShowTheirDigitsWhole_data();
    void fieldsShowTheirDigitsWhole();
    void fieldsTakeTheLargestFontThatFits_data();
    void fieldsTakeTheLargestFontThatFits();
};

void tst_scaling::placeIsSavedAsLoaded_data()
{
    QTest::addColumn<QByteArray>("place");
    // Places on the test screen even at 2 times, where it is 400 x 300.
    QTest::newRow("whole twips") << QByteArray("1500\r\n300\r\n");
    QTest::newRow("odd pixels") << QByteArray("1515\r\n15\r\n");
    QTest::newRow("the screen's corner") << QByteArray("0\r\n0\r\n");
}

void tst_scaling::placeIsSavedAsLoaded()
{
    QFETCH(QByteArray, place);
    const QByteArray config = "10\r\n20\r\n30\r\n" + place;
    RunFolder folder(config);
    {
        frmMain m;
        QVERIFY(m.loaded());
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.close();
    }
    QCOMPARE(folder.read(QStringLiteral("config.ini")), config);
}

void tst_scaling::fieldsShowTheirDigitsWhole_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("text");
    for (const char *name : {"txtRed", "txtGreen", "txtBlue"}) {
        for (const char *text : {"255", "188", "200", "7"})
            QTest::addRow("%s %s", name, text) << QString::fromLatin1(name) << text;
    }
}

namespace {

// The box around the dark pixels of an image: the text, as the frame and the
// background are light.
QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

void tst_scaling::fieldsShowTheirDigitsWhole()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, text);
    RunFolder folder;
    frmMain m;
    QVERIFY(m.loaded());
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    auto *field = m.findChild<QLineEdit *>(fieldName);
    QVERIFY(field);
    field->setText(text);

    const QImage shown = field->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    // The same text drawn with the same font where nothing can cut it off.
    QImage free(shown.size() * 3, QImage::Format_RGB32);
    free.setDevicePixelRatio(ratio);
    free.fill(Qt::white);
    {
        QPainter painter(&free);
        painter.setFont(field->font());
        painter.setPen(Qt::black);
        painter.drawText(QRectF(QPointF(0, 0), QSizeF(free.size()) / ratio), Qt::AlignCenter, text);
    }
    const QRect ink = inkBox(shown);
    const QRect freeInk = inkBox(free);
    QVERIFY(!ink.isEmpty());
    // As large as where nothing cuts it off, give or take the pixel that
    // anti-aliasing at another sub-pixel offset may add or take.
    QVERIFY2(qAbs(ink.width() - freeInk.width()) <= 1 && ink.height() == freeInk.height(),
             qPrintable(QStringLiteral("the digits show %1x%2 of %3x%4")
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(freeInk.width())
                            .arg(freeInk.height())));
    // Clear of the frame on every side, by at least one device pixel.
    const int frame =
        qCeil(field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) * ratio);
    const QRect inside = QRect(QPoint(0, 0), shown.size()).adjusted(frame, frame, -frame, -frame);
    QVERIFY2(inside.adjusted(1, 1, -1, -1).contains(ink),
             qPrintable(QStringLiteral("the digits at %1,%2 %3x%4 touch the frame inside %5,%6 "
                                       "%7x%8")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(inside.x())
                            .arg(inside.y())
                            .arg(inside.width())
                            .arg(inside.height())));
}

void tst_scaling::fieldsTakeTheLargestFontThatFits_data()
{
    QTest::addColumn<QString>("fieldName");
    for (const char *name : {"txtRed", "txtGreen", "txtBlue"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Three of the widest digits fit in the field at its font, and a quarter point
// more would not fit them, unless the field already has the window's size.
void tst_scaling::fieldsTakeTheLargestFontThatFits()
{
    QFETCH(QString, fieldName);
    RunFolder folder;
    frmMain m;
    QVERIFY(m.loaded());
    auto *field = m.findChild<QLineEdit *>(fieldName);
    QVERIFY(field);
    // Inside the frame, 2 pixels on either side and the cursor, as QLineEdit
    // lays its text out.
    const QStyle *style = field->style();
    const qreal room = field->width() -
                       2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) - 4 -
                       style->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, field);
    auto threeDigits = [field](const QFont &font) {
        const QFontMetricsF metrics(font, field);
        qreal digit = 0;
        for (char c = '0'; c <= '9'; ++c)
            digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
        return 3 * digit;
    };
    const QFont font = field->font();
    QVERIFY2(
        threeDigits(font) <= room,
        qPrintable(QStringLiteral("%1 pixels of digits in %2").arg(threeDigits(font)).arg(room)));
    if (font.pointSizeF() < m.font().pointSizeF()) {
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() + 0.25);
        QVERIFY2(threeDigits(larger) > room,
                 qPrintable(QStringLiteral("%1 points would fit too").arg(larger.pointSizeF())));
    }
}

QTEST_MAIN(tst_scaling)
#include "tst_scaling.moc"
