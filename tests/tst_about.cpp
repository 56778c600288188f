/*
 * Puts a fresh About window on screen for each test row and works its labels with mouse events.
 * The two address labels must open their address once, and the close label must show its pressed
 * border and then end the window. The window is held through a guarded pointer, because closing it
 * deletes it.
 */
#include "addresscatcher.h"
#include "testhome.h"

#include "about/frmAbout.h"
#include "app/settings.h"
#include "toolkit/linklabel.h"

#include <QPointer>
#include <QUrl>

class TestAbout : public QObject
{
    Q_OBJECT
public:
    explicit TestAbout(const QString &) {}

private slots:
    void init();
    void cleanup();
    void linksOpenTheirAddresses_data();
    void linksOpenTheirAddresses();
    void closeLabelShowsPressAndCloses();

private:
    QPointer<frmAbout> m_about;
};

void TestAbout::init()
{
    m_about = new frmAbout();
    m_about->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_about));
}

void TestAbout::cleanup()
{
    // Already null after the test that closes the window, and deleting null does nothing.
    delete m_about;
}

void TestAbout::linksOpenTheirAddresses_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("address");
    QTest::newRow("home page") << QStringLiteral("lblHP") << settings::authorHomePage;
    QTest::newRow("mail") << QStringLiteral("lblMail")
                          << QStringLiteral("mailto:") + settings::authorMail;
}

void TestAbout::linksOpenTheirAddresses()
{
    QFETCH(QString, link);
    QFETCH(QString, address);
    auto *label = m_about->findChild<LinkLabel *>(link);
    QVERIFY(label);

    AddressCatcher catcher;
    QTest::mouseClick(label, Qt::LeftButton);
    // A press that is released elsewhere is no click.
    QTest::mousePress(label, Qt::LeftButton);
    // The point lies outside the label, so the catcher must still hold a single address below.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-5, -5));

    QCOMPARE(catcher.opened, QStringList{address});
    QVERIFY(m_about);
}

void TestAbout::closeLabelShowsPressAndCloses()
{
    auto *close = m_about->findChild<LinkLabel *>(QStringLiteral("lblExit"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Close About"));

    QVERIFY(!close->borderShown());
    // A right press draws the border too, but its release must leave the window open.
    QTest::mousePress(close, Qt::RightButton);
    QVERIFY(close->borderShown());
    QTest::mouseRelease(close, Qt::RightButton);
    QVERIFY(!close->borderShown());
    QVERIFY(m_about->isVisible());

    QTest::mousePress(close, Qt::LeftButton);
    QVERIFY(close->borderShown());
    QTest::mouseRelease(close, Qt::LeftButton);
    // Waited for, as the window may go away only once the event loop runs.
    QTRY_VERIFY(m_about.isNull());
}

HUEVIX_TEST_MAIN(TestAbout)
#include "tst_about.moc"
