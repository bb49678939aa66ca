// The titles the desktop shows, read back from the X server: Qt formats a window's title on its
// way to the window system, so windowTitle() alone cannot show what the operator reads.

#include "support/ScriptedPrompts.h"
#include "ui/ApplicationIdentity.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/mainwindow/MainWindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace zr;

namespace {

// The window's title as the X server holds it, in both the modern and the old property.
QStringList titlesOnTheServer(const QWidget& window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return {};
    QStringList titles;
    static const QRegularExpression line(QStringLiteral("^(?:_NET_WM_NAME|WM_NAME)\\([A-Z0-9_]+\\) = \"(.*)\"$"));
    for (const QString& text : QString::fromUtf8(xprop.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            titles << m.captured(1).replace(QLatin1String("\\\""), QLatin1String("\""));
    }
    return titles;
}

} // namespace

class TestX11Title final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void titlesReadAsTheWindowsSetThem();
};

void TestX11Title::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    setApplicationIdentity();
}

void TestX11Title::titlesReadAsTheWindowsSetThem()
{
    MainWindow form(std::make_shared<test::ScriptedPrompts>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.windowTitle().startsWith(QLatin1String("ZRxxx Configurator ")));
    QTRY_COMPARE(titlesOnTheServer(form), QStringList({form.windowTitle(), form.windowTitle()}));

    for (QWidget* dialog : {static_cast<QWidget*>(form.aboutBox()), static_cast<QWidget*>(form.settingsDialog())}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(!dialog->windowTitle().isEmpty());
        QTRY_COMPARE(titlesOnTheServer(*dialog), QStringList({dialog->windowTitle(), dialog->windowTitle()}));
        dialog->hide();
    }
}

QTEST_MAIN(TestX11Title)
#include "tst_x11title.moc"
