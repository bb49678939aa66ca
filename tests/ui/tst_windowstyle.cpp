// The window's style draws what the desktop's would, without loading a picture through the image
// format plugins while the window is first shown.
#include "ui/WindowStyle.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace zr;

namespace {

// Draws the same small widgets with WindowStyle and with the style it is built on, and requires
// identical pictures, so a change in WindowStyle shows as a pixel difference. grabGroupBox() makes
// both pictures of a pair from the same title, font and flags. The plugin test depends on the
// state of the whole process and must stay the first slot, as Qt Test runs slots in the order of
// declaration.
QImage grabGroupBox(QStyle& style, const QString& title, bool checkable, const QFont& font, bool flat = false)
{
    QGroupBox box(title);
    // The box does not take ownership, so the caller's style must outlive it. Child widgets do not
    // inherit the style either: the label is drawn by the application's style in both pictures.
    box.setStyle(&style);
    box.setFont(font);
    box.setCheckable(checkable);
    box.setFlat(flat);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("Порт")));
    box.resize(240, 90);
    return box.grab().toImage();
}

// The size is in pixels, so it does not depend on the screen's resolution.
QFont windowFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

// Looks for a library from Qt's imageformats directory among the files mapped into this process.
// It also returns false when the list cannot be opened.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestWindowStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First, before anything of this process has read a picture the ordinary way.
    void windowStartLoadsNoImagePlugin()
    {
        // Were a plugin loaded already, the last check could not tell who loaded it.
        QVERIFY(!imagePluginLoaded());
        // As the program sets it up.
        QApplication::setStyle(new WindowStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("Файл"));
        QVERIFY(!grabGroupBox(*QApplication::style(), QStringLiteral("Настройки"), false, windowFont()).isNull());
        window.resize(320, 200);
        // Grabbing paints the window, menu bar included, without waiting for it to be shown.
        QVERIFY(!window.grab().isNull());
        QVERIFY2(!imagePluginLoaded(), "a picture was read through the image format plugins");
    }

    void groupBoxFrameAsTheStyleDrawsIt_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<bool>("flat");
        QTest::newRow("titled, window font") << QStringLiteral("Настройки") << false << windowFont() << false;
        QTest::newRow("titled, default font") << QStringLiteral("Settings") << false << QFont() << false;
        QTest::newRow("untitled") << QString() << false << windowFont() << false;
        QTest::newRow("checkable") << QStringLiteral("Журнал") << true << windowFont() << false;
        QTest::newRow("checkable, untitled") << QString() << true << QFont() << false;
        QTest::newRow("flat") << QStringLiteral("Настройки") << false << windowFont() << true;
    }

    void groupBoxFrameAsTheStyleDrawsIt()
    {
        QFETCH(QString, title);
        QFETCH(bool, checkable);
        QFETCH(QFont, font);
        QFETCH(bool, flat);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        WindowStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        // Two separate Fusion instances are used, because the one inside WindowStyle is handed
        // over to it. The images must match exactly, with no tolerance.
        QCOMPARE(grabGroupBox(style, title, checkable, font, flat),
                 grabGroupBox(*fusion, title, checkable, font, flat));
    }

    void otherStylesAreLeftAlone()
    {
        const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
        // The factory returns null for a style it does not have, so this comes before one is
        // passed to WindowStyle.
        if (!windows)
            QSKIP("no second style to compare with");
        WindowStyle style(QStyleFactory::create(QStringLiteral("Windows")));
        QCOMPARE(grabGroupBox(style, QStringLiteral("Настройки"), false, windowFont()),
                 grabGroupBox(*windows, QStringLiteral("Настройки"), false, windowFont()));
    }

    void extensionButtonIsDrawn()
    {
        WindowStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        const QImage picture = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16, 16).toImage();
        QCOMPARE(picture.size(), QSize(16, 16));
        int inked = 0;
        // Counts pixels that are more than half opaque; each true comparison adds 1.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                inked += qAlpha(picture.pixel(x, y)) > 128;
        // Of 256 pixels, 9 to 127 must be inked: a blank icon gives 0 and a solid square 256, and
        // both fail.
        QVERIFY2(inked > 8 && inked < 16 * 16 / 2, qPrintable(QString::number(inked)));
    }
};

QTEST_MAIN(TestWindowStyle)
#include "tst_windowstyle.moc"
