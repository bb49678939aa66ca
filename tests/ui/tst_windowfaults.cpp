// The window on the paths it shares with the command line: saving into a FIFO, a write the
// device confirms with another value, a device that answers no request; and the document the
// operator opens, chooses or saves while a safe write reads the device into a copy of it.

#include "device/BulkTransfer.h"
#include "device/DeviceContext.h"
#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "settings/AppPaths.h"
#include "sim/VirtualTracker.h"
#include "support/ScriptedPrompts.h"
#include "support/VerifyOutcome.h"
#include "support/WindowWait.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/SafeWriter.h"
#include "ui/panels/RichLogView.h"
#include "ui/tree/NodeData.h"
#include "ui/tree/ParameterTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace zr;

// Drives a real main window against a VirtualTracker, with ScriptedPrompts standing in for the
// file and message dialogs. init() makes fresh prompts and a fresh tracker; each test then calls
// startWindow(), picks a model and, where the device matters, opens the port and clicks a button
// by its object name. Results are read back from the log view, the window title, the file system
// or the document held by the context. The order matters: the tracker is prepared before the
// window is built, and the window goes before the tracker in cleanup().
class TestWindowFaults final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Settings and a password left by an earlier test would change how the next window starts,
        // so both files go first.
        QFile::remove(AppPaths::settingsFilePath());
        QFile::remove(AppPaths::passwordFilePath());
        // Shared with the window, so a test can still queue paths and read warnings after
        // startWindow() has handed the prompts over.
        m_prompts = std::make_shared<test::ScriptedPrompts>();
        m_tracker = std::make_unique<VirtualTracker>();
    }

    void cleanup()
    {
        // The form is still null when a test ended before startWindow() built it.
        if (m_form)
            m_form->close();
        m_form.reset();
        // Goes after the window, which may still have the tracker's port open.
        m_tracker.reset();
        // The variable belongs to the whole process; left set, it would name a port that is gone
        // to the next window.
        qunsetenv(AppPaths::ExtraPortsVariable);
    }

    void saveIntoAFifoKeepsTheFifo()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("config.fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // With O_NONBLOCK the read end opens at once though nobody writes yet, and once it is open
        // a writer can open the FIFO without waiting. Everything runs in one thread, so a blocking
        // open would hang the test here.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        startWindow(false);
        chooseModel(4);
        // Taken from the same document just before the save, so the bytes read from the pipe can
        // be compared exactly.
        const QByteArray expected = ConfigFileWriter::toBytes(m_form->context().document()).value();
        QVERIFY(expected.size() < 60000); // fits the pipe while nobody reads
        m_prompts->savePaths.enqueue(fifo);
        click("BSaveXML");
        QVERIFY2(m_prompts->warnings.isEmpty(), qPrintable(m_prompts->warnings.join('\n')));
        struct stat info
        {
        };
        // lstat() looks at the path itself, so a link put in place of the FIFO would show as well.
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &info) == 0);
        QVERIFY2(S_ISFIFO(info.st_mode), "the FIFO was replaced");
        // The 16 spare bytes let output that is too long show up: with room for only the expected
        // size, extra bytes would stay in the pipe and the comparison would still pass.
        QByteArray received(int(expected.size()) + 16, '\0');
        const ssize_t n = ::read(reader, received.data(), received.size());
        ::close(reader);
        QCOMPARE(received.left(int(n)), expected);
    }

    void writeConfirmedWithAnotherValue()
    {
        startWindow(true);
        chooseModel(3);
        // The id comes from the tracker's own list, and the template chosen in the window must
        // hold the same parameter, which the check on the element confirms.
        const QString id = m_tracker->ids().at(3);
        ConfigElement* element = ConfigDocument::findParamElement(m_form->context().document().rootElement(), id);
        QVERIFY(element);
        const QString sent = element->attribute(QStringLiteral("param_value"));
        // Appending a digit guarantees a difference whatever the template holds: "5" becomes "57",
        // and an empty value becomes "7".
        const QString kept = sent + QLatin1String("7");
        m_tracker->setStoredValues({{id, kept}});
        openPort();
        // Records the end of the transfer, so the log is judged only after a write that really ran
        // and stopped.
        connect(&m_form->bulkTransfer(), &BulkTransfer::runningChanged, this, [&](bool running) {
            if (!running)
                m_sawEnd = true;
        });
        click("BSendConfig");
        QVERIFY(m_sawEnd);
        const QString log = m_form->repliesLogView()->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("Были ошибки при записи конфигурации")), qPrintable(log.right(500)));
        // The expected line is built from the element's own name and description, with the sent
        // value before the confirmed one.
        const QString line = QStringLiteral("Параметр %1 (%2 - %3) подтверждён с другим значением: отправлено %4, "
                                            "подтверждено %5")
                                 .arg(id, element->attribute(QStringLiteral("param_name")),
                                      element->attribute(QStringLiteral("param_desc")), sent, kept);
        QVERIFY2(log.contains(line), qPrintable(log.right(800)));
    }

    void silentDeviceStopsTheRead()
    {
        startWindow(true);
        chooseModel(3);
        // Set on the tracker alone; the window is not told of it, and the log is expected to
        // report that password and requests go unanswered.
        m_tracker->setPassword(QStringLiteral("11111"));
        m_tracker->varyValues();
        openPort();
        int lines = 0;
        connect(&m_form->bulkTransfer(), &BulkTransfer::lineSent, this, [&] { ++lines; });
        click("BReadConfig");
        // The read must give up after three lines instead of going through every parameter of the
        // model.
        QCOMPARE(lines, 3);
        const QString log = m_form->repliesLogView()->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("Устройство не отвечает на пароль и запросы")),
                 qPrintable(log.right(800)));
        // Nothing was substituted: the values stay those of the template.
        QVERIFY(!log.contains(QStringLiteral("Ошибка получения параметра")));
        // A trailing asterisk would mean that the failed read had changed the document.
        QVERIFY(!m_form->windowTitle().endsWith(QLatin1Char('*')));
        // The read can be started again, so the stopped operation has not left its action
        // disabled.
        QVERIFY(m_form->findChild<QAction*>(QStringLiteral("AGetConfig"))->isEnabled());
    }

    // While a safe write reads the device (its backup before, its read-back after) the context
    // holds a copy of the document. Opening a file or choosing a model meanwhile must neither go
    // into that copy, to be dropped when the read ends, nor leave the tree on its elements.
    void documentReplacedDuringASafeWrite_data()
    {
        // Exactly one of verify and backup is set in each row, so a Read can only be the one phase
        // the row is named after.
        QTest::addColumn<bool>("verify");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<int>("during");  // the BulkTransfer::Operation running when the operator acts
        QTest::addColumn<QString>("act"); // open (Ctrl+O), model (a pick in the list), autodef
        const int reading = int(BulkTransfer::Operation::Read);
        QTest::newRow("open a file while the write is read back") << true << false << reading << "open";
        QTest::newRow("choose a model while the write is read back") << true << false << reading << "model";
        QTest::newRow("AutoDef while the write is read back") << true << false << reading << "autodef";
        QTest::newRow("open a file while a verified write sends")
            << true << false << int(BulkTransfer::Operation::Write) << "open";
        QTest::newRow("open a file while the backup is read") << false << true << reading << "open";
    }

    void documentReplacedDuringASafeWrite()
    {
        QFETCH(bool, verify);
        QFETCH(bool, backup);
        QFETCH(int, during);
        QFETCH(QString, act);
        QTemporaryDir dir;
        // A file of another model, so which document the window ends with is plain to see.
        ConfigDocument other;
        // Position 1 gives another root element than the Lumo document chosen below, which the
        // last comparison relies on.
        QVERIFY(DeviceCatalogue::loadTemplate(1, other).ok());
        const QString otherPath = dir.filePath(QStringLiteral("other.cf740"));
        QVERIFY(ConfigFileWriter::writeFile(other, otherPath).ok());

        startWindow(true);
        chooseModel(3);
        SafeWriteSettings safe;
        safe.verify = verify;
        safe.backup = backup;
        safe.backupFolder = dir.filePath(QStringLiteral("backups"));
        m_form->safeWriter().setSettings(safe);
        openPort();
        m_prompts->openPaths.enqueue(otherPath);
        bool acted = false;
        // A safe write runs several operations one after another. For a row with verify and Read,
        // the sending Write is passed over and the read-back that follows triggers the act.
        connect(&m_form->bulkTransfer(), &BulkTransfer::runningChanged, this,
                [&](bool running, BulkTransfer::Operation operation) {
                    if (!running || acted || int(operation) != during)
                        return;
                    // Set before the timer is started, so a later operation of the same kind
                    // cannot act a second time.
                    acted = true;
                    // As the operator does it, from within the operation's wait: Ctrl+O or the
                    // file menu, a pick in the model list, or AutoDef, whose answer loads a template.
                    QTimer::singleShot(0, this, [this, act] {
                        auto* box = m_form->findChild<QComboBox*>(QStringLiteral("CBTrassType"));
                        // trigger() does nothing on a disabled action, and the model list is
                        // checked by hand to match: an act the window refuses is an accepted
                        // outcome, judged by the checks below.
                        if (act == QLatin1String("open"))
                            m_form->action("ALoadConfig")->trigger();
                        else if (act == QLatin1String("autodef"))
                            m_form->action("AAutoConfigDef")->trigger();
                        else if (box->isEnabled())
                            chooseModel(1);
                    });
                });
        click("BSendConfig");
        // Without this the test could pass although the awaited phase never came.
        QVERIFY(acted);
        QVERIFY(!m_form->bulkTransfer().isRunning());

        // The tree shows elements of the document the window holds, and the title names it.
        const ConfigDocument& document = m_form->context().document();
        QVERIFY(document.rootElement());
        QSet<const ConfigElement*> elements;
        // Used as a stack to collect the address of every element in the document, without
        // recursion.
        QList<const ConfigElement*> walk{document.rootElement()};
        while (!walk.isEmpty()) {
            const ConfigElement* element = walk.takeLast();
            elements.insert(element);
            for (const auto& child : element->children())
                walk.append(child.get());
        }
        const NodeData* first = m_form->treeView()->firstTopLevelNode();
        QVERIFY(first);
        // Only addresses are compared, so a node left pointing into a dropped copy is found
        // without touching its element.
        QVERIFY2(elements.contains(first->element), "the tree shows elements of another document");
        const NodeData* shown = m_form->session().editedNode();
        // The editor may show no node at all; if it shows one, it must belong to this document
        // too.
        QVERIFY(!shown || elements.contains(shown->element));
        // The name tells which document to expect: the opened file's path or the default name of
        // model 1. Otherwise the Lumo document must have stayed, so a name that goes with the
        // wrong root fails.
        const bool otherShown = m_form->session().documentName() == otherPath ||
                                m_form->session().documentName() == QStringLiteral("Default_ZR740");
        QCOMPARE(document.rootElement()->name(), otherShown ? other.rootElement()->name() : QStringLiteral("Lumo"));
    }

private:
    void startWindow(bool withTracker)
    {
        if (withTracker) {
            QVERIFY(m_tracker->setModel(QStringLiteral("Lumo")));
            ZR_VERIFY_OK(m_tracker->loadTemplate());
            ZR_VERIFY_OK(m_tracker->start());
            // Set before the window is built, so that the tracker's port is in the list searched
            // below.
            qputenv(AppPaths::ExtraPortsVariable, m_tracker->portPath().toUtf8());
        }
        m_form = std::make_unique<MainWindow>(m_prompts);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        if (withTracker) {
            auto* ports = m_form->findChild<QComboBox*>(QStringLiteral("CBPorts"));
            const int index = ports->findText(m_tracker->portPath());
            QVERIFY(index >= 0);
            ports->setCurrentIndex(index);
        }
    }

    void openPort()
    {
        click("BPortOpen");
        QVERIFY(m_form->serialLink().isConnected());
    }

    void chooseModel(int position)
    {
        auto* box = m_form->findChild<QComboBox*>(QStringLiteral("CBTrassType"));
        box->setCurrentIndex(position);
        // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
        // signal is sent by hand.
        Q_EMIT box->activated(position);
    }

    void click(const char* name)
    {
        auto* button = m_form->findChild<QAbstractButton*>(QLatin1String(name));
        // click() on a disabled button does nothing, so this fails with the button's name instead
        // of letting the test run on.
        QVERIFY2(button && button->isEnabled(), name);
        // Callers check logs, files and flags straight after this call, so they depend on the
        // click's work having settled here.
        test::actAndSettle(*m_form, [button] { button->click(); });
    }

    std::shared_ptr<test::ScriptedPrompts> m_prompts;
    std::unique_ptr<VirtualTracker> m_tracker;
    std::unique_ptr<MainWindow> m_form;
    // Set by writeConfirmedWithAnotherValue() when the transfer stops running.
    bool m_sawEnd = false;
};

// Supplies main() with a QApplication and runs the private slots, with init() and cleanup() around
// each test.
QTEST_MAIN(TestWindowFaults)
#include "tst_windowfaults.moc"
