/*
 * Drives opening and saving of configuration files through the UI test harness and checks what is
 * left in the log, the session, the context and the tree. A test queues the paths and answers its
 * dialogs will get, triggers the action by a button or a direct call, then compares the recorded
 * requests with the resulting state. The queue must be filled before the action, because the
 * action takes its answer while it runs. The FIFO tests add a second thread that plays the other
 * end of the pipe, so these tests also depend on when threads start and are joined.
 */
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "tst_tree_harness.h"
#include "ui/panels/RichLogView.h"

#include <QGroupBox>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zr;
using namespace zr::test;

namespace {

// Expected both in the message box and in the replies log and compared character by character, so
// the blank before the exclamation marks counts.
const QString kNoDocument = QStringLiteral("Загрузите шаблон или конфигурацию !!!!");

// Reads column 0 of the root rows in order. Two documents are told apart by this list, which is
// how the tests see whose content the tree shows.
QStringList topLabels(const TreeHarness& h)
{
    QStringList labels;
    for (int row = 0; row < h.model()->rowCount(); ++row)
        labels << h.model()->data(h.model()->index(row, 0)).toString();
    return labels;
}

// The state expected when no document is held, after a failed load as well as after the unknown
// model is chosen. A failing check returns from this helper alone: the test is marked as failed,
// but the caller runs on.
void verifyNoDocument(TreeHarness& h)
{
    QVERIFY(!h.session.documentLoaded());
    QCOMPARE(h.session.documentName(), QStringLiteral("NONE"));
    QVERIFY(!h.context.documentModified());
    QVERIFY(!h.session.editPending());
    // The session must let go of the node along with the tree's rows, which are checked to be gone
    // just below.
    QCOMPARE(h.session.editedNode(), nullptr);
    QCOMPARE(h.model()->rowCount(), 0);
    QVERIFY(h.context.document().isEmpty());
    // Plain C strings, since the same name serves for the lookup and as the failure message of
    // QVERIFY2.
    for (const char* name : {"EBParName", "EBParValue", "EBParNum"}) {
        QVERIFY2(!h.edit(name)->isEnabled(), name);
        QVERIFY2(h.edit(name)->text().isEmpty(), name);
    }
    QVERIFY(!h.find<QPlainTextEdit>("MParDesc")->isEnabled());
    // isHidden() asks about the group box itself. isVisible() would also be false whenever a
    // parent is not shown, and so would prove less.
    QVERIFY(h.find<QGroupBox>("GBIO")->isHidden());
    // Callers switch both actions on beforehand, so finding them off shows that losing the
    // document disabled them.
    QVERIFY(!h.getItem->isEnabled());
    QVERIFY(!h.putItem->isEnabled());
    // Nothing stays locked.
    QVERIFY(h.tree->isEnabled());
    QVERIFY(h.editor->isEnabled());
    QVERIFY(h.openButton->isEnabled());
    QVERIFY(h.saveButton->isEnabled());
}

// Should the window wait on a FIFO for its other end, this comes as that end once a bound has
// passed and ends the wait, so that a test fails instead of hanging.
class FifoRescue final
{
public:
    // otherEnd is the side the window does not take: O_WRONLY when the window reads the FIFO,
    // O_RDONLY when it writes. The name is encoded into the lambda's own copy, so the thread does
    // not depend on the caller's string.
    FifoRescue(const QString& path, int otherEnd)
        : m_thread([this, name = QFile::encodeName(path), otherEnd] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // True as soon as finish() has set m_done, even if that happened before this wait
              // began; then the FIFO is not touched. False after ten seconds, which is taken to
              // mean that the window is stuck.
              if (m_finished.wait_for(lock, std::chrono::seconds(10), [this] { return m_done; }))
                  return;
              // Without O_NONBLOCK a writer's open would itself wait for a reader that is not there.
              const int fd = ::open(name.constData(), otherEnd | O_NONBLOCK);
              // A non-blocking open for writing fails when nobody has the FIFO open for reading,
              // and m_came then stays false. A non-blocking open for reading succeeds with or
              // without a writer.
              if (fd >= 0) {
                  m_came = true;
                  // For O_WRONLY there is nothing more to do: closing the descriptor gives the
                  // waiting reader its end of file.
                  if (otherEnd == O_RDONLY) {
                      // Read what comes to its end, so that the writer is not broken off.
                      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                      char buffer[4096];
                      // With O_NONBLOCK taken off, read() waits for more data and returns 0 once
                      // the last writer has closed, which ends the loop.
                      while (::read(fd, buffer, sizeof buffer) > 0) {
                      }
                  }
                  ::close(fd);
              }
          })
    {
    }

    // Needed for a test that leaves early on a failed check: destroying a std::thread that is
    // still joinable terminates the program.
    ~FifoRescue() { finish(); }

    // Whether the other end had to come; the window is done with the FIFO.
    bool cameToTheRescue()
    {
        // Joining first makes the answer final. Without it the thread could still be on its way to
        // setting m_came.
        finish();
        return m_came;
    }

private:
    // May run twice, from cameToTheRescue() and again from the destructor. The second time the
    // thread is no longer joinable and nothing is left to do.
    void finish()
    {
        {
            // The flag is set under the mutex so that the change cannot fall between the thread's
            // test of m_done and its going to sleep. The inner block releases the lock before the
            // join, since the waking thread needs it to go on.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    std::atomic<bool> m_came{false};
    // Must stay the last member. Members are built in the order of declaration, and the thread
    // starts using the mutex, the condition and both flags at once.
    std::thread m_thread;
};

} // namespace

// Each slot with test steps builds its own TreeHarness, so no document, log or queued answer
// passes from one test or data row to the next.
class TestDocumentFiles final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "logged" is the expected start of the report. Rows with the short "ERROR load config" are
    // compared as a whole; the exception rows stop where the text begins to depend on the
    // particular failure.
    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("logged");
        QTest::newRow("empty file") << QByteArray() << true << "ERROR load config";
        QTest::newRow("declaration only")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n") << true << "ERROR load config";
        // The group's io_off of -1 is a valid integer, so it is the nested "abc" that must fail,
        // and the message has to quote exactly that text.
        QTest::newRow("io_off that is no integer")
            << QByteArray(R"(<r><params param_name="G" io_off="-1"><param param_name="p" io_off="abc"/></params></r>)")
            << true
            << "ERROR: Program exception! \r\nStacktrace:\r\n\r\nException class: zr::IntegerConversionError\r\n"
               "Message: \"abc\" is an invalid integer\r\n  $";
        QTest::newRow("malformed file") << QByteArray("<r><params") << true
                                        << "ERROR: Program exception! \r\nStacktrace:\r\n\r\nException class: ";
        QTest::newRow("missing file") << QByteArray() << false
                                      << "ERROR: Program exception! \r\nStacktrace:\r\n\r\nException class: ";
    }

    // Starts from a loaded model with a node selected, so a failed load has something to clear
    // away; on an empty window verifyNoDocument() would prove little.
    void loadFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fileExists);
        QFETCH(QString, logged);
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        h.click({"GPRS Settings", "APN"});
        // Switched on by hand so that verifyNoDocument() can see them being switched off by the
        // failed load.
        h.getItem->setEnabled(true);
        h.putItem->setEnabled(true);
        const QString path =
            fileExists ? h.writeFile(QStringLiteral("bad.cf740"), bytes) : h.dir.filePath(QStringLiteral("gone.cf740"));
        // Choosing the model may have logged something; after clearing, position 0 is the start of
        // this load's report.
        h.window.generalLogView()->clear();
        h.prompts.openPaths << path;
        const int titles = h.titleUpdates;
        QTest::mouseClick(h.openButton, Qt::LeftButton);

        // One report in red, without a line end of its own; the view shows CR LF as a line break.
        const QString general = h.window.generalLogView()->toPlainText();
        const QString expected = QString(logged).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QVERIFY2(general.startsWith(expected), qPrintable(general));
        if (logged.startsWith(QLatin1String("ERROR load config")))
            QCOMPARE(general, expected);
        // The report must not bring its own line end, unlike the reply checked in
        // saveWithoutDocument().
        QVERIFY(!general.endsWith(QLatin1Char('\n')));
        QCOMPARE(h.window.generalLogView()->colourAt(0), LogColours::clRed);
        QVERIFY(h.titleUpdates > titles);
        verifyNoDocument(h);
        // The document is gone, but the chosen model stays in the box.
        QCOMPARE(h.box->currentText(), QStringLiteral("ZR740"));

        // The program goes on: the next model loads as usual.
        h.chooseModel(DeviceCatalogue::kZR330);
        QCOMPARE(topLabels(h), QStringList{"Settings"});
        QCOMPARE(h.edit("EBParName")->text(), QStringLiteral("Settings"));
    }

    // A FIFO chosen in the open dialog is no configuration file: it is refused at once instead of
    // the window waiting, unanswerable, for something to write into it.
    void fifoIsNotOpened()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        const QString fifo = h.dir.filePath(QStringLiteral("pipe.cf740"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        h.window.generalLogView()->clear();
        h.prompts.openPaths << fifo;
        // Started before the action, since the action itself might block this thread. The window
        // would be the reader, so the rescuer comes as a writer.
        FifoRescue rescue(fifo, O_WRONLY);
        h.actions->openConfiguration();
        QVERIFY2(!rescue.cameToTheRescue(), "the window waited for a writer");
        const QString general = h.window.generalLogView()->toPlainText();
        QVERIFY2(general.startsWith(QLatin1String("ERROR: Program exception! \nStacktrace:")), qPrintable(general));
        // The report has to name the refused path.
        QVERIFY2(general.contains(fifo), qPrintable(general));
        verifyNoDocument(h);
    }

    // Saving into a FIFO chosen in the save dialog is refused at once: nothing reads it, and the
    // window would wait for a reader without end. The document keeps its name and its mark.
    void fifoIsNotSavedInto()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        // Marked as modified so that a mark wrongly cleared by the refused save would show.
        h.context.setDocumentModified(true);
        const QString fifo = h.dir.filePath(QStringLiteral("pipe.cf740"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        h.prompts.savePaths << fifo;
        FifoRescue rescue(fifo, O_RDONLY);
        h.actions->saveConfiguration();
        QVERIFY2(!rescue.cameToTheRescue(), "the window waited for a reader");
        QCOMPARE(h.prompts.warnings.size(), 1);
        QVERIFY2(h.prompts.warnings[0].contains(fifo), qPrintable(h.prompts.warnings[0]));
        QCOMPARE(h.session.documentName(), QStringLiteral("Default_ZR740"));
        QVERIFY(h.context.documentModified());
        struct stat info = {};
        // lstat() looks at the entry itself. It must still be a FIFO, so the save has not put a
        // regular file in its place.
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
    }

    // A reader that leaves before the whole file came fails the save with a message; the window
    // goes on, and the document keeps its name and its mark.
    void fifoReaderLeavingMidway()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kLumo);
        h.context.setDocumentModified(true);
        const QString fifo = h.dir.filePath(QStringLiteral("pipe.cflumo"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // Opened non-blocking because no writer exists yet and a plain open would wait for one.
        // With this reader present, the save finds the FIFO's other end taken.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        // A pipe of one page, so the file cannot go in whole before the reader leaves.
        const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 4096);
        // F_SETPIPE_SZ returns the size really granted, so the document is measured against that.
        // With 4096 granted, the pipe takes at most 4096 bytes plus the 100 read out, 4196, while
        // the file is longer than 8192 and cannot fit.
        QVERIFY(capacity > 0 && ConfigFileWriter::toBytes(h.context.document()).value().size() > 2 * capacity);
        // From here the thread owns the descriptor and closes it. It reads a little once data has
        // come, so the break falls in the middle of the transfer; if nothing comes within ten
        // seconds it closes anyway.
        std::thread leaving([reader] {
            pollfd first = {reader, POLLIN, 0};
            if (::poll(&first, 1, 10000) == 1) {
                char buffer[100];
                [[maybe_unused]] const ssize_t n = ::read(reader, buffer, sizeof buffer);
            }
            ::close(reader);
        });
        h.prompts.savePaths << fifo;
        h.actions->saveConfiguration();
        // Joined before the first check, because a failing check returns from the test and would
        // destroy a thread that is still joinable.
        leaving.join();
        QCOMPARE(h.prompts.warnings.size(), 1);
        QVERIFY2(h.prompts.warnings[0].contains(fifo), qPrintable(h.prompts.warnings[0]));
        QCOMPARE(h.session.documentName(), QStringLiteral("Default_LUMO"));
        QVERIFY(h.context.documentModified());
    }

    // The model travels as an int because the column is declared as one and chooseModel() is
    // called with that value.
    void saveProposesTheModelDefaults_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("ZR740") << int(DeviceCatalogue::kZR740) << "Default_ZR740"
                               << "ZR740 Config File (*.cf740)"
                               << "cf740";
        QTest::newRow("Lumo") << int(DeviceCatalogue::kLumo) << "Default_LUMO"
                              << "Lumo Config Files (*.cflumo)"
                              << "cflumo";
    }

    void saveProposesTheModelDefaults()
    {
        QFETCH(int, model);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        TreeHarness h;
        h.chooseModel(model);
        h.click(h.model()->index(0, 0));
        h.context.setDocumentModified(true);
        // The suffix differs from the model's on purpose: the chosen path must be used as it is,
        // the model's suffix being just a proposal to the dialog.
        const QString path = h.dir.filePath(QStringLiteral("saved.cfg"));
        h.prompts.savePaths << path;
        QTest::mouseClick(h.saveButton, Qt::LeftButton);

        QCOMPARE(h.prompts.saveRequests.size(), 1);
        const auto& request = h.prompts.saveRequests[0];
        QCOMPARE(request.fileName, name);
        QCOMPARE(request.filters, DeviceCatalogue::fileDialogFilters());
        // value() gives an empty string for an index outside the list, so a wrong index fails the
        // comparison instead of stopping the program.
        QCOMPARE(request.filters.value(request.filterIndex), filter);
        QCOMPARE(request.defaultSuffix, suffix);
        QCOMPARE(h.session.documentName(), path);
        QVERIFY(!h.context.documentModified());
        QVERIFY(h.prompts.warnings.isEmpty());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must hold exactly the bytes that serialising the document still in memory
        // gives.
        QCOMPARE(file.readAll(), ConfigFileWriter::toBytes(h.context.document()).value());
        // The tree still shows the same document.
        QCOMPARE(h.tree->selectedNode()->element, h.context.document().rootElement()->child(0));

        // The next save proposes the path just used.
        h.prompts.savePaths << path;
        h.actions->saveConfiguration();
        QCOMPARE(h.prompts.saveRequests.last().fileName, path);
    }

    // The second row reaches the empty state by way of a loaded model, which shows that choosing
    // UNKNOWN really drops the document.
    void saveWithoutDocument_data()
    {
        QTest::addColumn<bool>("afterModel");
        QTest::newRow("at start") << false;
        QTest::newRow("after UNKNOWN was chosen") << true;
    }

    void saveWithoutDocument()
    {
        QFETCH(bool, afterModel);
        TreeHarness h;
        if (afterModel) {
            h.chooseModel(DeviceCatalogue::kZR740);
            h.getItem->setEnabled(true);
            h.putItem->setEnabled(true);
            h.chooseModel(DeviceCatalogue::kUnknown);
            verifyNoDocument(h);
        }
        // Queued although it must not be used: if the save did open its dialog, the request would
        // be recorded and the next check would fail.
        h.prompts.savePaths << h.dir.filePath(QStringLiteral("never.cf740"));
        QTest::mouseClick(h.saveButton, Qt::LeftButton);
        QVERIFY(h.prompts.saveRequests.isEmpty());
        QCOMPARE(h.prompts.messages, QStringList{kNoDocument});
        const QString replies = h.window.repliesLogView()->toPlainText();
        // A reply in this log ends with a line feed, which the message box text does not have.
        QCOMPARE(replies, kNoDocument + QLatin1Char('\n'));
        QCOMPARE(h.window.repliesLogView()->colourAt(0), LogColours::clRed);

        // Without a model both dialogs offer all configuration files.
        h.prompts.openPaths.clear();
        h.actions->openConfiguration();
        QCOMPARE(h.prompts.openRequests.size(), 1);
        QCOMPARE(h.prompts.openRequests[0].filters.value(h.prompts.openRequests[0].filterIndex),
                 QStringLiteral("All Config Files (*.cf*)"));
    }

    // Opening a file saved under another model replaces the tree but not the chosen model. ZR720's
    // labels are noted first and must appear again while the box and the context stay on ZR330.
    void fileOfAnotherModel()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR720);
        const QStringList zr720Top = topLabels(h);
        const QString path = h.dir.filePath(QStringLiteral("device.cf720"));
        h.prompts.savePaths << path;
        h.actions->saveConfiguration();

        h.chooseModel(DeviceCatalogue::kZR330);
        h.prompts.openPaths << path;
        QTest::mouseClick(h.openButton, Qt::LeftButton);
        // The proposed filter goes with the chosen ZR330 and not with the .cf720 file; the save at
        // the end expects the same index after that file was loaded.
        QCOMPARE(h.prompts.openRequests.last().filterIndex, 3);
        QCOMPARE(topLabels(h), zr720Top);
        QCOMPARE(h.box->currentText(), QStringLiteral("Wren (ZR330)"));
        QCOMPARE(h.context.deviceType(), int(DeviceCatalogue::kZR330));
        QCOMPARE(h.session.documentName(), path);
        QVERIFY(h.session.documentLoaded());
        QCOMPARE(h.tree->selectedNode(), h.tree->firstTopLevelNode());

        // An empty path stands for a cancelled dialog: the request is recorded, but the document
        // keeps its name.
        h.prompts.savePaths << QString();
        h.actions->saveConfiguration();
        QCOMPARE(h.prompts.saveRequests.last().filterIndex, 3);
        QCOMPARE(h.session.documentName(), path);
    }

    void failedSaveKeepsTheDocumentState()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        h.context.setDocumentModified(true);
        // The folder does not exist, so the file cannot be created there.
        h.prompts.savePaths << h.dir.filePath(QStringLiteral("no/such/folder/x.cf740"));
        h.actions->saveConfiguration();
        QCOMPARE(h.prompts.warnings.size(), 1);
        QVERIFY(!h.prompts.warnings[0].isEmpty());
        QCOMPARE(h.session.documentName(), QStringLiteral("Default_ZR740"));
        QVERIFY(h.context.documentModified());
    }

    // Saving neither applies nor drops text that is typed but not applied. The question on leaving
    // the node is the visible proof that the edit is still pending.
    void saveKeepsAnUnappliedEditPending()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        h.click({"GPRS Settings", "APN"});
        TreeHarness::type(h.edit("EBParValue"), QStringLiteral("apn"));
        h.prompts.savePaths << h.dir.filePath(QStringLiteral("a.cf740"));
        h.actions->saveConfiguration();
        QVERIFY(h.session.editPending());
        // Leaving the node still asks, so the edit is not dropped unseen.
        h.prompts.answers << OperatorPrompts::Answer::Cancel;
        h.click({"GPRS Settings", "Usname"});
        QCOMPARE(h.prompts.questions.size(), 1);
    }

    // While the views are locked the document may change underneath them, so unlocking has to
    // refill the editor from the element as well as enable the widgets.
    void lockAndUnlock()
    {
        TreeHarness h;
        h.chooseModel(DeviceCatalogue::kZR740);
        h.click({"GPRS Settings", "APN"});
        h.actions->lockDocumentViews();
        QVERIFY(!h.tree->isEnabled());
        QVERIFY(!h.editor->isEnabled());
        QVERIFY(!h.openButton->isEnabled());
        QVERIFY(!h.saveButton->isEnabled());
        // A bulk read stores a value meanwhile; the editor shows it once the views are back.
        h.selectedElement()->setAttribute(QStringLiteral("param_value"), QStringLiteral("internet"));
        h.actions->unlockDocumentViews();
        QVERIFY(h.tree->isEnabled());
        QVERIFY(h.editor->isEnabled());
        QVERIFY(h.openButton->isEnabled());
        QVERIFY(h.saveButton->isEnabled());
        QCOMPARE(h.edit("EBParValue")->text(), QStringLiteral("internet"));
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TestDocumentFiles)
#include "tst_documentfiles.moc"
