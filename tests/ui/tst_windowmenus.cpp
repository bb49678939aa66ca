// The main window's menus: their shortcuts, the device menu, "Save as", the recent files and
// the folders and names the file dialogs propose.

#include "device/ResponseDispatcher.h"
#include "settings/AppSettings.h"
#include "support/ScriptedPrompts.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zr;

class TestWindowMenus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menusShowTheShortcuts();
    void deviceMenuHoldsTheDeviceActions();
    void saveAsAndTheRecentFiles();
    void recentFileNoLongerThere();
    void dialogsStartInTheLastFolder();
    void saveProposesTheModelAndTheImei();

private:
    // A window on the settings file in the test's own folder.
    void startWindow();
    void chooseModel(int position);
    QStringList menuItems(const char* menuName) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<test::ScriptedPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_form;
};

void TestWindowMenus::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    startWindow();
}

void TestWindowMenus::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestWindowMenus::startWindow()
{
    m_form.reset();
    m_prompts = std::make_shared<test::ScriptedPrompts>();
    m_form = std::make_unique<MainWindow>(std::make_unique<AppSettings>(m_dir->filePath(QStringLiteral("zr.ini"))),
                                          m_prompts);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestWindowMenus::chooseModel(int position)
{
    QComboBox* box = m_form->deviceTypeBox();
    box->setCurrentIndex(position);
    Q_EMIT box->activated(position);
}

QStringList TestWindowMenus::menuItems(const char* menuName) const
{
    QStringList items;
    auto* menu = m_form->findChild<QMenu*>(QLatin1String(menuName));
    if (!menu)
        return {QStringLiteral("no menu")};
    for (QAction* a : menu->actions()) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator())
            items.append(QStringLiteral("-"));
        else
            items.append(a->objectName());
    }
    return items;
}

// A menu item shows the key of its action beside its text; the key still triggers once.
void TestWindowMenus::menusShowTheShortcuts()
{
    auto* open = m_form->findChild<QAction*>(QStringLiteral("N4"));
    auto* save = m_form->findChild<QAction*>(QStringLiteral("N5"));
    QVERIFY(open && save);
    QCOMPARE(open->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));

    // Nothing loaded: Save answers once, so the key is not ambiguous between menu and window.
    QTest::keyClick(m_form.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompts->messages, QStringList{QStringLiteral("Загрузите шаблон или конфигурацию !!!!")});
    QTest::keyClick(m_form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_prompts->openRequests.size(), 1);
}

void TestWindowMenus::deviceMenuHoldsTheDeviceActions()
{
    auto* menu = m_form->findChild<QMenu*>(QStringLiteral("MDevice"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Устройство"));
    QCOMPARE(menuItems("MDevice"),
             (QStringList{"AGetConfig", "APutConfig", "AStopOperation", "-", "AAutoConfig", "AAutoConfigDef"}));
    // The window's own actions, with their keys, enabled as the port allows.
    for (const char* name : {"AGetConfig", "APutConfig", "AStopOperation", "AAutoConfig", "AAutoConfigDef"})
        QVERIFY(menu->actions().contains(m_form->action(name)));
    QCOMPARE(m_form->action("AGetConfig")->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(!m_form->action("AGetConfig")->isEnabled());
    // The menu bar keeps its order: file, port, device, help.
    QStringList titles;
    for (QAction* a : m_form->menuBar()->actions())
        titles.append(a->menu() ? a->menu()->objectName() : QString());
    QCOMPARE(titles, (QStringList{"MFile", "MPort", "MDevice", "MHelp"}));
}

// "Save as" always asks for a name; each file saved or opened heads the file menu's list of the
// last five, which the next start shows again.
void TestWindowMenus::saveAsAndTheRecentFiles()
{
    QAction* saveAs = m_form->action("ASaveAs");
    QVERIFY(saveAs);
    QCOMPARE(saveAs->text(), QStringLiteral("Сохранить как…"));
    QCOMPARE(saveAs->shortcut(), QKeySequence(QKeySequence::SaveAs));
    QCOMPARE(menuItems("MFile"), (QStringList{"N4", "N5", "ASaveAs", "-", "AExit"}));

    chooseModel(1);
    QStringList saved;
    for (int i = 1; i <= 6; ++i) {
        saved.prepend(m_dir->filePath(QStringLiteral("car%1.cf740").arg(i)));
        m_prompts->savePaths.enqueue(saved.first());
        saveAs->trigger();
        QVERIFY(QFile::exists(saved.first()));
    }
    QCOMPARE(m_prompts->saveRequests.size(), 6);
    QVERIFY(m_form->windowTitle().endsWith(QLatin1String(" -  car6.cf740")));
    QCOMPARE(menuItems("MFile"), (QStringList{"N4", "N5", "ASaveAs", "-", "ARecentFile1", "ARecentFile2",
                                              "ARecentFile3", "ARecentFile4", "ARecentFile5", "-", "AExit"}));
    auto* first = m_form->findChild<QAction*>(QStringLiteral("ARecentFile1"));
    QCOMPARE(first->text(), QStringLiteral("&1 car6.cf740"));
    QCOMPARE(m_form->findChild<QAction*>(QStringLiteral("ARecentFile5"))->text(), QStringLiteral("&5 car2.cf740"));

    // A recent file opens as a chosen one does, without a dialog, and moves to the top.
    m_prompts->fileRequests.clear();
    m_form->findChild<QAction*>(QStringLiteral("ARecentFile3"))->trigger();
    QVERIFY(m_prompts->fileRequests.isEmpty());
    QVERIFY(m_form->windowTitle().endsWith(QLatin1String(" -  car4.cf740")));
    QCOMPARE(first->text(), QStringLiteral("&1 car4.cf740"));

    // The list is in the settings file at the next start.
    QVERIFY(m_form->close());
    startWindow();
    QCOMPARE(m_form->findChild<QAction*>(QStringLiteral("ARecentFile1"))->text(), QStringLiteral("&1 car4.cf740"));
    QCOMPARE(m_form->findChild<QAction*>(QStringLiteral("ARecentFile2"))->text(), QStringLiteral("&2 car6.cf740"));
    QCOMPARE(AppSettings(m_dir->filePath(QStringLiteral("zr.ini"))).recentFiles().size(), 5);
}

// A file gone from its folder is named in a message and leaves the list; the document stays.
void TestWindowMenus::recentFileNoLongerThere()
{
    chooseModel(1);
    const QString kept = m_dir->filePath(QStringLiteral("kept.cf740"));
    const QString gone = m_dir->filePath(QStringLiteral("gone.cf740"));
    m_prompts->savePaths << kept << gone;
    m_form->action("ASaveAs")->trigger();
    m_form->action("ASaveAs")->trigger();
    QVERIFY(QFile::remove(gone));

    m_form->findChild<QAction*>(QStringLiteral("ARecentFile1"))->trigger();
    QCOMPARE(m_prompts->warnings.size(), 1);
    QVERIFY(m_prompts->warnings.first().contains(QDir::toNativeSeparators(gone)));
    QVERIFY(m_prompts->warnings.first().startsWith(QStringLiteral("Файл не найден")));
    QVERIFY(m_form->windowTitle().endsWith(QLatin1String(" -  gone.cf740")));
    QCOMPARE(menuItems("MFile"), (QStringList{"N4", "N5", "ASaveAs", "-", "ARecentFile1", "-", "AExit"}));
    QCOMPARE(m_form->findChild<QAction*>(QStringLiteral("ARecentFile1"))->text(), QStringLiteral("&1 kept.cf740"));
}

// The folder of the file last opened or saved is where both dialogs start, after a restart too.
void TestWindowMenus::dialogsStartInTheLastFolder()
{
    m_form->action("ALoadConfig")->trigger();
    QCOMPARE(m_prompts->openRequests.last().directory, QCoreApplication::applicationDirPath());

    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("cars")));
    const QString folder = m_dir->filePath(QStringLiteral("cars"));
    chooseModel(1);
    m_prompts->savePaths.enqueue(folder + QStringLiteral("/one.cf740"));
    m_form->action("ASaveAs")->trigger();
    m_form->action("ALoadConfig")->trigger();
    QCOMPARE(m_prompts->openRequests.last().directory, folder);

    QVERIFY(m_form->close());
    startWindow();
    m_form->action("ALoadConfig")->trigger();
    QCOMPARE(m_prompts->openRequests.last().directory, folder);
    chooseModel(1);
    m_form->action("ASaveConfig")->trigger();
    QCOMPARE(m_prompts->saveRequests.last().directory, folder);
    QCOMPARE(m_prompts->saveRequests.last().fileName, QStringLiteral("Default_ZR740"));
}

// Once the IMEI is known, a document without a file of its own is proposed as "<model>_<IMEI>";
// a document with a file is saved there again unless "Save as" is asked for.
void TestWindowMenus::saveProposesTheModelAndTheImei()
{
    chooseModel(1);
    Q_EMIT m_form->dispatcher().imeiReceived(QStringLiteral("860000000000001"));
    QCOMPARE(m_form->findChild<QLineEdit*>(QStringLiteral("EIMEI"))->text(), QStringLiteral("860000000000001"));
    m_form->action("ASaveConfig")->trigger();
    QCOMPARE(m_prompts->saveRequests.last().fileName, QStringLiteral("ZR740_860000000000001.cf740"));

    const QString own = m_dir->filePath(QStringLiteral("own.cf740"));
    m_prompts->savePaths.enqueue(own);
    m_form->action("ASaveConfig")->trigger();
    QVERIFY(QFile::exists(own));
    m_form->action("ASaveConfig")->trigger();
    QCOMPARE(m_prompts->saveRequests.last().fileName, own);
    m_form->action("ASaveAs")->trigger();
    QCOMPARE(m_prompts->saveRequests.last().fileName, QStringLiteral("ZR740_860000000000001.cf740"));
    QCOMPARE(m_prompts->saveRequests.last().directory, m_dir->path());
}

QTEST_MAIN(TestWindowMenus)
#include "tst_windowmenus.moc"
