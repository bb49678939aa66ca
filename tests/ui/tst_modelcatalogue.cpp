// A model that exists only as data: added to the catalogue from the tests' fixture (its own
// template resource and version reply), it must reach every place that offers or recognises
// models without any other code knowing it.
#include "device/DeviceContext.h"
#include "device/SerialLink.h"
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "settings/AppPaths.h"
#include "sim/VirtualTracker.h"
#include "support/FixtureModel.h"
#include "support/ScriptedPrompts.h"
#include "support/VerifyOutcome.h"
#include "support/WindowWait.h"
#include "ui/mainwindow/DocumentSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/RichLogView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zr;

namespace {

// Runs the real main window against a catalogue extended by one fixture model and checks the model
// list, the file dialogs and identification by a virtual tracker. The model is added once before
// the tests, and its position then serves as list index, filter index and device type. Each test
// opens the window itself through startWindow, so it can prepare the environment first, and
// cleanup takes the window down again.
const QString kListText = QStringLiteral("ZR990");
const QString kFilter = QStringLiteral("ZR990 Config Files (*.cf990)");

} // namespace

class TestModelCatalogue final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowListsTheCatalogue();
    void fileDialogsOfferItsType();
    void identificationSelectsItAndTheTrackerServesIt();

private:
    void startWindow();
    void click(const char* name);
    QComboBox* deviceTypeBox() const { return m_form->findChild<QComboBox*>(QStringLiteral("CBTrassType")); }

    // Index of the fixture model in the catalogue, -1 until initTestCase has added it.
    int m_position = -1;
    // Shared with the window, so a test can queue answers and read the recorded requests while the
    // window uses the same object.
    std::shared_ptr<test::ScriptedPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_form;
};

void TestModelCatalogue::initTestCase()
{
    m_position = addFixtureModel();
    // The new model must be the last entry, as the tests use this position directly as an index.
    QCOMPARE(m_position, DeviceCatalogue::count() - 1);
}

void TestModelCatalogue::init()
{
    // Removed before any window exists, so nothing stored by the previous test's window decides
    // what the next one starts with.
    QFile::remove(AppPaths::settingsFilePath());
    m_prompts = std::make_shared<test::ScriptedPrompts>();
}

void TestModelCatalogue::cleanup()
{
    // cleanup also runs after a test that failed before startWindow, when there is no window to
    // close.
    if (m_form)
        m_form->close();
    m_form.reset();
    // The variable names the port of a tracker local to one test, so it must not reach the next
    // window.
    qunsetenv(AppPaths::ExtraPortsVariable);
}

void TestModelCatalogue::startWindow()
{
    m_form = std::make_unique<MainWindow>(m_prompts);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestModelCatalogue::click(const char* name)
{
    // The button is looked up by object name; a missing or disabled one fails here with that name
    // as the message, instead of as an unexplained difference later.
    auto* button = m_form->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button && button->isEnabled(), name);
    test::actAndSettle(*m_form, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

void TestModelCatalogue::windowListsTheCatalogue()
{
    startWindow();
    QComboBox* box = deviceTypeBox();
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    QCOMPARE(shown, DeviceCatalogue::listTexts());
    // value() gives an empty string for an index out of range, so a missing entry fails the
    // comparison instead of stopping the program.
    QCOMPARE(shown.value(m_position), kListText);
    QCOMPARE(box->currentIndex(), 0);
}

void TestModelCatalogue::fileDialogsOfferItsType()
{
    startWindow();
    QComboBox* box = deviceTypeBox();
    box->setCurrentIndex(m_position);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it to have the choice acted on.
    Q_EMIT box->activated(m_position);
    QCOMPARE(m_form->context().document().rootElement()->name(), QStringLiteral("zr990"));
    QVERIFY(m_form->windowTitle().endsWith(QLatin1String(" -  Default_ZR990")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("car.cf990"));
    // Queued before the click, because the save dialog is requested while the click is handled.
    m_prompts->savePaths.enqueue(path);
    click("BSaveXML");
    QCOMPARE(m_prompts->fileRequests.size(), 1);
    const auto& request = m_prompts->fileRequests.last();
    QCOMPARE(request.fileName, QStringLiteral("Default_ZR990"));
    QCOMPARE(request.filters, DeviceCatalogue::fileDialogFilters());
    // filterIndex counts from zero within the offered filters, so this checks that the chosen
    // model's own filter is preselected.
    QCOMPARE(request.filters.value(request.filterIndex), kFilter);
    // The entries that follow the models stay last, the catch-all for configurations first of them.
    QCOMPARE(request.filters.mid(request.filters.size() - 2),
             QStringList({QStringLiteral("All Config Files (*.cf*)"), QStringLiteral("All Files (*.*)")}));
    QVERIFY(QFile::exists(path));

    // Without a model the catch-all is preselected when a file is opened.
    box->setCurrentIndex(DeviceCatalogue::kUnknown);
    Q_EMIT box->activated(DeviceCatalogue::kUnknown);
    // No path is queued for opening; the recorded request is all this step needs.
    click("BOpenXML");
    QCOMPARE(m_prompts->fileRequests.size(), 2);
    const auto& open = m_prompts->fileRequests.last();
    QCOMPARE(open.filters.value(open.filterIndex), QStringLiteral("All Config Files (*.cf*)"));
}

void TestModelCatalogue::identificationSelectsItAndTheTrackerServesIt()
{
    VirtualTracker tracker;
    QVERIFY(tracker.setModel(QStringLiteral("zr990")));
    ZR_VERIFY_OK(tracker.loadTemplate());
    // The fixture's template has three parameters, which shows that the tracker loaded that one.
    QCOMPARE(tracker.parameterCount(), 3);
    tracker.varyValues();
    ZR_VERIFY_OK(tracker.start());
    // Set after the tracker has started and before the window is made, so that the window's port
    // list can include the tracker's path.
    qputenv(AppPaths::ExtraPortsVariable, tracker.portPath().toUtf8());
    startWindow();
    auto* ports = m_form->findChild<QComboBox*>(QStringLiteral("CBPorts"));
    ports->setCurrentIndex(ports->findText(tracker.portPath()));
    click("BPortOpen");
    QVERIFY(m_form->serialLink().isConnected());

    click("DAutoDef");
    // The replies arrive over the serial link, so the list and the firmware field are polled. No
    // model was chosen by hand: the selection must come from the tracker's answer.
    QTRY_COMPARE(deviceTypeBox()->currentText(), kListText);
    QTRY_COMPARE(m_form->findChild<QLineEdit*>(QStringLiteral("EFW"))->text(), QStringLiteral("9.9.0"));
    QCOMPARE(m_form->context().deviceType(), m_position);
    QCOMPARE(m_form->context().document().rootElement()->name(), QStringLiteral("zr990"));
    QVERIFY(m_form->repliesLogView()->toPlainText().contains(QStringLiteral("ZR990 - <ZR990 FW 9.9.0>")));

    click("BReadConfig");
    // Each id the tracker serves must exist in the document and carry the tracker's value, so a
    // parameter missing from the template fails as well as a wrong value.
    for (const QString& id : tracker.ids()) {
        const ConfigElement* element = ConfigDocument::findParamElement(m_form->context().document().rootElement(), id);
        QVERIFY(element);
        QCOMPARE(element->attribute(QStringLiteral("param_value")), tracker.value(id));
    }
}

QTEST_MAIN(TestModelCatalogue)
#include "tst_modelcatalogue.moc"
