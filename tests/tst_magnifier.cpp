/*
 * Checks the magnifier's geometry, pixel reading and painting, and how X keysyms and buttons map
 * to actions, by calling plain functions with made-up input. Most tests are table-driven: a method
 * ending in _data fills the rows, and its namesake fetches one row at a time and compares what the
 * tested call returns with the expected value. Layouts from layoutFor() also feed place() and
 * paint(), so a wrong layout shows up in those tests too. The class has no fields, so no test
 * depends on another having run before it.
 */
#include "pick/magnifier.h"
#include "pick/pickinput.h"

#include <QtTest>

#include <X11/keysym.h>

#include <bit>

#include <optional>

// Data columns store their values through Qt's meta-type system, so a type used in addColumn() and
// QFETCH has to be known there. The macro must stand outside any namespace and before the first
// use of the type.
Q_DECLARE_METATYPE(pickInput::Action)
Q_DECLARE_METATYPE(pickInput::Kind)
Q_DECLARE_METATYPE(std::optional<QRect>)

// The magnifier's plain logic and the keys and buttons while picking: where
// the magnifier goes on monitors of different sizes, at edges and corners;
// where the arrow keys take the pointer; which pixel is the hotspot's.
class tst_magnifier : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds tests as private slots and pairs a table with its test by name alone, so
    // renaming one of a pair means renaming the other as well.
    void layoutScalesWithTheScreen_data();
    void layoutScalesWithTheScreen();
    void placeStaysOnTheMonitorAndOffTheReadPixels_data();
    void placeStaysOnTheMonitorAndOffTheReadPixels();
    void monitorOfAPoint_data();
    void monitorOfAPoint();
    void arrowsMoveThePointer_data();
    void arrowsMoveThePointer();
    void centreIsTheHotspotsPixel_data();
    void centreIsTheHotspotsPixel();
    void pixelChannelsOfEveryDepth_data();
    void pixelChannelsOfEveryDepth();
    void pictureShowsThePixelsEnlarged();
    void keys_data();
    void keys();
    void buttons_data();
    void buttons();
};

namespace {

// Two monitors of different sizes side by side, their tops aligned: the
// screen has a corner below the smaller one that is on neither.
const QRect leftMonitor(0, 0, 1920, 1080);
// Covers columns 1920 to 3199 and rows 0 to 719, because the last pixel of a QRect is its start
// plus its size minus one. Rows 720 to 1079 below it are the part of the screen without a monitor.
const QRect rightMonitor(1920, 0, 1280, 720);
const QRect screen(0, 0, 3200, 1080);

} // namespace

void tst_magnifier::layoutScalesWithTheScreen_data()
{
    // Qt Test checks at run time that each value in a row has exactly the type of its column. A
    // ratio must therefore be written 1.0, as a plain 1 would be an int and stop the test.
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("size");
    // The width is fifteen cells of 8 pixels plus one pixel on either side: 15 x 8 + 2 = 122. The
    // height is 18 pixels more.
    QTest::newRow("1x") << 1.0 << 8 << QSize(122, 140);
    // Zoom and width come out whole here (8 x 1.25 = 10 and 15 x 10 + 2 = 152). What rounds is the
    // extra height: 18 x 1.25 = 22.5, taken as 23, gives 175.
    QTest::newRow("1.25x rounds") << 1.25 << 10 << QSize(152, 175);
    QTest::newRow("1.5x") << 1.5 << 12 << QSize(182, 209);
    QTest::newRow("2x") << 2.0 << 16 << QSize(242, 278);
    // Without a lower limit on the ratio the zoom would come out as 4 here.
    QTest::newRow("below 1x stays 1x") << 0.5 << 8 << QSize(122, 140);
}

void tst_magnifier::layoutScalesWithTheScreen()
{
    QFETCH(qreal, ratio);
    QFETCH(int, zoom);
    QFETCH(QSize, size);
    const magnifier::Layout layout = magnifier::layoutFor(ratio);
    QCOMPARE(layout.zoom, zoom);
    QCOMPARE(layout.size, size);
}

void tst_magnifier::placeStaysOnTheMonitorAndOffTheReadPixels_data()
{
    QTest::addColumn<QPoint>("hotspot");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<std::optional<QRect>>("expected");

    const QRect small(0, 0, 120, 90);
    // At 1x the magnifier is 122 x 140 and starts 19 pixels from the hotspot.
    QTest::newRow("middle: below right")
        << QPoint(500, 500) << leftMonitor << 1.0 << std::optional(QRect(519, 519, 122, 140));
    // On the left side the distance counts to the magnifier's last column, which is its left edge
    // plus 121. It ends at 1919 - 19 = 1900 and so starts at 1779. The rows that go above use 139
    // for the height of 140 in the same way.
    QTest::newRow("right edge: below left") << QPoint(1919, 500) << leftMonitor << 1.0
                                            << std::optional(QRect(1919 - 19 - 121, 519, 122, 140));
    QTest::newRow("bottom edge: above right")
        << QPoint(500, 1079) << leftMonitor << 1.0
        << std::optional(QRect(519, 1079 - 19 - 139, 122, 140));
    QTest::newRow("bottom right corner: above left")
        << QPoint(1919, 1079) << leftMonitor << 1.0
        << std::optional(QRect(1919 - 19 - 121, 1079 - 19 - 139, 122, 140));
    QTest::newRow("top left corner")
        << QPoint(0, 0) << leftMonitor << 1.0 << std::optional(QRect(19, 19, 122, 140));
    // Right of the boundary the smaller monitor counts, not the screen.
    QTest::newRow("second monitor's left edge")
        << QPoint(1920, 700) << rightMonitor << 1.0
        << std::optional(QRect(1939, 700 - 19 - 139, 122, 140));
    QTest::newRow("second monitor's right edge")
        << QPoint(3199, 10) << rightMonitor << 1.0
        << std::optional(QRect(3199 - 19 - 121, 29, 122, 140));
    // The screen goes on to the right of this point, but the hotspot's monitor ends at column
    // 1919, so the magnifier must turn left. Below it would end at row 1158, past 1079, so it also
    // goes up.
    QTest::newRow("first monitor beside the second, at the boundary")
        << QPoint(1919, 1000) << leftMonitor << 1.0
        << std::optional(QRect(1919 - 19 - 121, 1000 - 19 - 139, 122, 140));
    // The distance grows from 19 to 31 and does not double to 38: the area read around the hotspot
    // stays 15 screen pixels wide at any ratio, and only the rest scales.
    QTest::newRow("2x, middle") << QPoint(500, 500) << leftMonitor << 2.0
                                << std::optional(QRect(531, 531, 242, 278));
    QTest::newRow("2x, bottom right corner")
        << QPoint(1919, 1079) << leftMonitor << 2.0
        << std::optional(QRect(1919 - 31 - 241, 1079 - 31 - 277, 242, 278));
    // A low monitor: no corner fits, so the magnifier slides along the side.
    QTest::newRow("low monitor: beside, slid up") << QPoint(50, 100) << QRect(0, 0, 1000, 150)
                                                  << 1.0 << std::optional(QRect(69, 10, 122, 140));
    // The monitor is 120 pixels wide and the magnifier 122, so the answer is no place at all
    // rather than a rectangle that hangs over the edge.
    QTest::newRow("monitor smaller than the magnifier")
        << QPoint(60, 45) << small << 1.0 << std::optional<QRect>();
}

void tst_magnifier::placeStaysOnTheMonitorAndOffTheReadPixels()
{
    QFETCH(QPoint, hotspot);
    QFETCH(QRect, monitor);
    QFETCH(qreal, ratio);
    QFETCH(std::optional<QRect>, expected);
    const std::optional<QRect> place =
        magnifier::place(hotspot, magnifier::layoutFor(ratio), monitor);
    QCOMPARE(place, expected);
    if (place) {
        // These two state the rule behind the expected rectangles, so a wrong number typed into a
        // row is caught too. In the low monitor row the magnifier starts at column 69 and the read
        // pixels end at 57, which lets it slide up freely.
        QVERIFY(monitor.contains(*place));
        QVERIFY(!place->intersects(magnifier::readArea(hotspot)));
    }
}

void tst_magnifier::monitorOfAPoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QList<QRect>>("monitors");
    QTest::addColumn<QRect>("expected");
    const QList<QRect> both{leftMonitor, rightMonitor};
    QTest::newRow("first") << QPoint(1919, 1079) << both << leftMonitor;
    QTest::newRow("second") << QPoint(1920, 0) << both << rightMonitor;
    // The point is 281 rows below the second monitor but 581 columns right of the first, so the
    // second is nearer.
    QTest::newRow("below the second: on neither, nearest")
        << QPoint(2500, 1000) << both << rightMonitor;
    // Only 6 columns from the first monitor and 281 rows from the second. Choosing by column alone
    // would wrongly give the second.
    QTest::newRow("near the first's corner") << QPoint(1925, 1000) << both << leftMonitor;
    // An empty list has no nearest monitor, so the screen passed as the last argument comes back.
    QTest::newRow("no monitors: the screen") << QPoint(10, 10) << QList<QRect>{} << screen;
}

void tst_magnifier::monitorOfAPoint()
{
    QFETCH(QPoint, point);
    QFETCH(QList<QRect>, monitors);
    QFETCH(QRect, expected);
    QCOMPARE(magnifier::monitorAt(point, monitors, screen), expected);
}

void tst_magnifier::arrowsMoveThePointer_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("one right") << QPoint(100, 100) << QPoint(1, 0) << QPoint(101, 100);
    QTest::newRow("ten up") << QPoint(100, 100) << QPoint(0, -10) << QPoint(100, 90);
    QTest::newRow("held at the left edge") << QPoint(3, 100) << QPoint(-10, 0) << QPoint(0, 100);
    QTest::newRow("held at the top") << QPoint(100, 0) << QPoint(0, -1) << QPoint(100, 0);
    // The target may lie on another monitor: 1925 is past the first one's last column, yet it
    // stands, because the second monitor covers that point.
    QTest::newRow("across onto the second monitor")
        << QPoint(1915, 100) << QPoint(10, 0) << QPoint(1925, 100);
    QTest::newRow("held at the second monitor's bottom")
        << QPoint(2500, 715) << QPoint(0, 10) << QPoint(2500, 719);
    // The target (1925, 1000) is on neither monitor. The first is nearest, as in the table for
    // monitorAt(), and the pointer stops at its last column, 1919.
    QTest::newRow("not across into the corner below the second")
        << QPoint(1915, 1000) << QPoint(10, 0) << QPoint(1919, 1000);
    // Both directions are held at once: (3200, 720) goes back to (3199, 719).
    QTest::newRow("held at the screen's far corner")
        << QPoint(3199, 719) << QPoint(1, 1) << QPoint(3199, 719);
}

void tst_magnifier::arrowsMoveThePointer()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, step);
    QFETCH(QPoint, expected);
    QCOMPARE(magnifier::movedPointer(from, step, {leftMonitor, rightMonitor}, screen), expected);
}

void tst_magnifier::centreIsTheHotspotsPixel_data()
{
    QTest::addColumn<QPoint>("hotspot");
    QTest::addColumn<QRect>("readRect");
    QTest::addColumn<QColor>("expected");
    // The pixels of a read rectangle are coloured after their screen place:
    // red = x, green = y.
    QTest::newRow("middle") << QPoint(100, 50) << QRect(93, 43, 15, 15) << QColor(100, 50, 0);
    // The read rectangle is cut from 15 x 15 to 8 x 8, so the hotspot sits at the image's first
    // pixel and not in its middle. Taking the middle pixel would give (4, 4, 0).
    QTest::newRow("top left corner, cut to the screen")
        << QPoint(0, 0) << QRect(0, 0, 8, 8) << QColor(0, 0, 0);
    QTest::newRow("right edge, cut to the screen")
        << QPoint(255, 30) << QRect(248, 23, 8, 15) << QColor(255, 30, 0);
    // The expected colour is an invalid QColor, which does not compare equal to black, so "nothing
    // read" stays distinct from a black pixel.
    QTest::newRow("hotspot outside what was read")
        << QPoint(10, 10) << QRect(20, 20, 5, 5) << QColor();
}

void tst_magnifier::centreIsTheHotspotsPixel()
{
    QFETCH(QPoint, hotspot);
    QFETCH(QRect, readRect);
    QFETCH(QColor, expected);
    // Coordinates in the table stay within 0 to 255, because qRgb() keeps only the low 8 bits of
    // each channel and a larger one would wrap.
    QImage pixels(readRect.size(), QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            pixels.setPixel(x, y, qRgb(readRect.x() + x, readRect.y() + y, 0));
    }
    QCOMPARE(magnifier::centreColour(pixels, readRect, hotspot), expected);
}

void tst_magnifier::pixelChannelsOfEveryDepth_data()
{
    QTest::addColumn<quint32>("mask");
    // The channel's value counted from its own lowest bit; the test shifts it to where the mask
    // lies.
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<int>("expected");
    // Depth 24: the byte itself.
    QTest::newRow("8 bits, red") << 0xff0000u << 0x01u << 1;
    QTest::newRow("8 bits, blue") << 0xffu << 0xfeu << 254;
    // Depth 16 (5, 6, 5): the nearest of 0..255 to bits / 31 (or 63).
    QTest::newRow("5 bits, none") << 0xf800u << 0u << 0;
    QTest::newRow("5 bits, 3") << 0xf800u << 3u << 25;  // 24.68
    QTest::newRow("5 bits, 29") << 0x1fu << 29u << 239; // 238.55
    QTest::newRow("5 bits, all") << 0x1fu << 31u << 255;
    QTest::newRow("6 bits, 1") << 0x7e0u << 1u << 4;     // 4.05
    QTest::newRow("6 bits, 62") << 0x7e0u << 62u << 251; // 250.95
    // Depth 30 (10 bits each): 1/255 is stored as 4 of 1023.
    QTest::newRow("10 bits, 4") << 0x3ff00000u << 4u << 1;    // 0.997
    QTest::newRow("10 bits, 510") << 0xffc00u << 510u << 127; // 127.13
    QTest::newRow("10 bits, 513") << 0x3ffu << 513u << 128;   // 127.88
    QTest::newRow("10 bits, all") << 0x3ffu << 1023u << 255;
    // With no mask bits the test's pixel has all 32 bits set, and the answer must still be 0,
    // without a division by an empty channel's maximum.
    QTest::newRow("no such channel") << 0u << 0u << 0;
}

void tst_magnifier::pixelChannelsOfEveryDepth()
{
    QFETCH(quint32, mask);
    QFETCH(quint32, bits);
    QFETCH(int, expected);
    // A zero mask is replaced by 1 here, since countr_zero(0) is 32 and shifting a 32-bit value
    // that far is undefined. For mask 0xf800 the shift is 11, and bits 3 then give the pixel
    // 0xffff1fff.
    const int shift = std::countr_zero(mask | (mask ? 0u : 1u));
    // The other channels' bits all set: they must not leak in.
    const quint32 pixel = (bits << shift) | ~mask;
    QCOMPARE(magnifier::channelValue(pixel, mask), expected);
    // Each 8-bit value as a 30-bit screen stores it comes back as itself.
    if (mask == 0x3ffu) {
        // The top two bits are repeated at the bottom, so 255 is stored as 1020 + 3 = 1023 and 128
        // as 512 + 2 = 514. This mask starts at bit 0, so no shift is needed.
        for (quint32 value = 0; value < 256; ++value)
            QCOMPARE(magnifier::channelValue((value << 2) | (value >> 6), mask), int(value));
    }
}

void tst_magnifier::pictureShowsThePixelsEnlarged()
{
    // At the top left corner of the screen: only the lower right 8 x 8 of the
    // 15 x 15 pixels are on it.
    const QPoint hotspot(0, 0);
    const QRect readRect(0, 0, 8, 8);
    QImage pixels(readRect.size(), QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            pixels.setPixel(x, y, qRgb(10 + x, 20 + y, 200));
    }
    const magnifier::Layout layout = magnifier::layoutFor(1);
    const QImage picture = magnifier::paint(pixels, readRect, hotspot, layout);
    QCOMPARE(picture.size(), layout.size);
    // The picture has a one pixel edge, then 8 x 8 cells. Column 7, row 7 is the hotspot, so a
    // cell shows the screen pixel at its column and row minus 7.
    auto cell = [&](int column, int row) {
        // The middle of the cell, clear of the centre's frame.
        return QColor(picture.pixel(1 + column * 8 + 4, 1 + row * 8 + 4));
    };
    // Cell (14, 7) is screen pixel (7, 0), hence red 10 + 7. Cells (0, 0) and (6, 7) stand for
    // negative coordinates off the screen and are grey.
    QCOMPARE(cell(7, 7), QColor(10, 20, 200));
    QCOMPARE(cell(14, 7), QColor(17, 20, 200));
    QCOMPARE(cell(8, 14), QColor(11, 27, 200));
    QCOMPARE(cell(0, 0), QColor(128, 128, 128));
    QCOMPARE(cell(6, 7), QColor(128, 128, 128));
    // The centre's frame: black outside, white inside.
    QCOMPARE(QColor(picture.pixel(1 + 7 * 8 - 1, 1 + 7 * 8 + 3)), QColor(Qt::black));
    // The black line at column 56 lies in the neighbouring cell and the white one at 57 in the
    // centre cell, whose own colour starts again at 58.
    QCOMPARE(QColor(picture.pixel(1 + 7 * 8, 1 + 7 * 8 + 3)), QColor(Qt::white));
    QCOMPARE(QColor(picture.pixel(1 + 7 * 8 + 1, 1 + 7 * 8 + 3)), QColor(10, 20, 200));
    // Under the pixels, the hotspot's HTML code, drawn on the white strip;
    // none where the hotspot is off what was read.
    QCOMPARE(magnifier::codeShown(pixels, readRect, hotspot), QStringLiteral("#0A14C8"));
    QCOMPARE(magnifier::codeShown(pixels, readRect, QPoint(-1, 0)), QString());
    const QRect strip(1, 1 + 15 * 8, 15 * 8, layout.textHeight - 1);
    QCOMPARE(QColor(picture.pixel(strip.topLeft())), QColor(Qt::white));
    bool drawn = false;
    // Glyph shapes depend on the font, so any pixel that is not white counts as text. The strip
    // must therefore not take in a dark edge of the picture.
    for (int x = strip.left(); x <= strip.right() && !drawn; ++x) {
        for (int y = strip.top(); y <= strip.bottom() && !drawn; ++y)
            drawn = QColor(picture.pixel(x, y)) != QColor(Qt::white);
    }
    QVERIFY2(drawn, "no code drawn under the pixels");
}

void tst_magnifier::keys_data()
{
    using pickInput::Action;
    using pickInput::Kind;
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<Action>("expected");
    QTest::newRow("Enter") << uint(XK_Return) << false << Action{Kind::Take, {}};
    QTest::newRow("keypad Enter") << uint(XK_KP_Enter) << false << Action{Kind::Take, {}};
    QTest::newRow("Space") << uint(XK_space) << false << Action{Kind::Take, {}};
    // Shift changes only the length of a move; a key that takes the colour still does.
    QTest::newRow("Shift+Enter") << uint(XK_Return) << true << Action{Kind::Take, {}};
    QTest::newRow("Esc") << uint(XK_Escape) << false << Action{Kind::Cancel, {}};
    QTest::newRow("Left") << uint(XK_Left) << false << Action{Kind::Move, {-1, 0}};
    QTest::newRow("Right") << uint(XK_Right) << false << Action{Kind::Move, {1, 0}};
    QTest::newRow("Up") << uint(XK_Up) << false << Action{Kind::Move, {0, -1}};
    QTest::newRow("Down") << uint(XK_Down) << false << Action{Kind::Move, {0, 1}};
    QTest::newRow("Shift+Left") << uint(XK_Left) << true << Action{Kind::Move, {-10, 0}};
    QTest::newRow("Shift+Down") << uint(XK_Down) << true << Action{Kind::Move, {0, 10}};
    // With Num Lock off the keypad arrows send keysyms of their own, so they need their own
    // handling and rows.
    QTest::newRow("keypad Up") << uint(XK_KP_Up) << false << Action{Kind::Move, {0, -1}};
    QTest::newRow("keypad Right, Shift")
        << uint(XK_KP_Right) << true << Action{Kind::Move, {10, 0}};
    QTest::newRow("a letter") << uint(XK_a) << false << Action{};
    QTest::newRow("Tab") << uint(XK_Tab) << false << Action{};
    QTest::newRow("no keysym") << 0u << false << Action{};
}

void tst_magnifier::keys()
{
    QFETCH(uint, keysym);
    QFETCH(bool, shift);
    QFETCH(pickInput::Action, expected);
    QCOMPARE(pickInput::forKey(keysym, shift), expected);
}

void tst_magnifier::buttons_data()
{
    using pickInput::Kind;
    QTest::addColumn<int>("button");
    QTest::addColumn<Kind>("expected");
    QTest::newRow("left") << 1 << Kind::Take;
    QTest::newRow("middle") << 2 << Kind::None;
    QTest::newRow("right") << 3 << Kind::Cancel;
    QTest::newRow("wheel") << 4 << Kind::None;
}

void tst_magnifier::buttons()
{
    QFETCH(int, button);
    QFETCH(pickInput::Kind, expected);
    // Only the kind is compared, so the rows say nothing about the step that comes with it.
    QCOMPARE(pickInput::forButton(std::uint8_t(button)).kind, expected);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(tst_magnifier)
#include "tst_magnifier.moc"
