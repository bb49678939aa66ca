// A quick command that exists only as a row of the command table: added from this test, it must
// become a button of the command column with its hint and be answered by the virtual tracker,
// without any other code knowing it.
#include "device/SerialLink.h"
#include "document/CommandTable.h"
#include "settings/AppPaths.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "support/VerifyOutcome.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/QuickCommandPanel.h"
#include "ui/panels/RichLogView.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace zr;

class TestQuickCommands final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void columnFollowsTheTable();
    void newRowIsAButtonAnsweredByTheTracker();

private:
    std::shared_ptr<test::ScriptedPrompts> m_prompts;
    std::unique_ptr<VirtualTracker> m_tracker;
    std::unique_ptr<MainWindow> m_form;
};

void TestQuickCommands::initTestCase()
{
    CommandTable::add(QuickCommand{QStringLiteral("AGetTemp"), QStringLiteral("Get Temp"), "Температура модуля",
                                   QStringLiteral("gettemp;"), false, QStringLiteral("Temp: 21C")});
    QFile::remove(AppPaths::settingsFilePath());
    m_tracker = std::make_unique<VirtualTracker>();
    ZR_VERIFY_OK(m_tracker->start());
    qputenv(AppPaths::ExtraPortsVariable, m_tracker->portPath().toUtf8());
    m_prompts = std::make_shared<test::ScriptedPrompts>();
    m_form = std::make_unique<MainWindow>(m_prompts);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestQuickCommands::cleanupTestCase()
{
    m_form->close();
    m_form.reset();
    m_tracker.reset();
    qunsetenv(AppPaths::ExtraPortsVariable);
}

// The column holds one button per row, in the table's order, each bound to its row's action.
void TestQuickCommands::columnFollowsTheTable()
{
    QStringList buttons;
    for (QPushButton* b : m_form->findChild<QGroupBox*>(QStringLiteral("GBLow"))->findChildren<QPushButton*>())
        buttons << b->objectName();
    QStringList expected;
    for (const QuickCommand& q : CommandTable::rows()) {
        expected << QuickCommandPanel::buttonName(q.action);
        QAction* action = m_form->findChild<QAction*>(q.action);
        QVERIFY2(action, qPrintable(q.action));
        QCOMPARE(action->property("category").toString(), QStringLiteral("DevCMD"));
    }
    QCOMPARE(buttons, expected);
}

void TestQuickCommands::newRowIsAButtonAnsweredByTheTracker()
{
    auto* button = m_form->findChild<QPushButton*>(QStringLiteral("BGetTemp"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Get Temp"));
    QCOMPARE(button->toolTip(), QStringLiteral("Температура модуля"));
    QVERIFY(!button->isEnabled());

    auto* ports = m_form->findChild<QComboBox*>(QStringLiteral("CBPorts"));
    ports->setCurrentIndex(ports->findText(m_tracker->portPath()));
    QTest::mouseClick(m_form->findChild<QPushButton*>(QStringLiteral("BPortOpen")), Qt::LeftButton);
    QVERIFY(m_form->serialLink().isConnected());
    QVERIFY(button->isEnabled());

    m_tracker->clearReceivedLines();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(m_tracker->receivedLines(),
                 (QStringList{QStringLiteral("TPASS: 58203;"), QStringLiteral("gettemp;")}));
    // The tracker answers from the row; the receiver has no pattern for it, so only the general log shows it.
    QTRY_VERIFY(m_form->generalLogView()->toPlainText().contains(QStringLiteral("Temp: 21C")));
    QVERIFY(!m_form->repliesLogView()->toPlainText().contains(QStringLiteral("Temp: 21C")));

    // The group switches treat it as every other quick command.
    m_form->disableDeviceCommands();
    QVERIFY(!button->isEnabled());
}

QTEST_MAIN(TestQuickCommands)
#include "tst_quickcommands.moc"
