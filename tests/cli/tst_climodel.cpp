// The command line with a model added as data only (support/FixtureModel.h): it names the model,
// saves its template, identifies its tracker and reads it, with no code knowing the model.
#include "CliProcess.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "sim/VirtualTracker.h"
#include "support/FixtureModel.h"
#include "support/VerifyOutcome.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zr;
using namespace zr::test;

// Runs the command-line program through runCli and judges it by its exit code, its output and the
// files it writes. The fixture model is also registered in this process, because the
// VirtualTracker that the program talks to lives here and is set to that model by name. Saved
// files are parsed back with ConfigFileReader, so the checks compare parameter values and not raw
// text. The slots share one temporary directory but write different file names, so none needs
// another's output.
class TestCliModel final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    CliRun run(const QStringList& args) const
    {
        return runCli(QStringLiteral(ZR_CLI_FIXTURE_PATH), args, cliEnvironment(m_dir.path()));
    }

private Q_SLOTS:
    // Qt Test calls this before the other slots and skips them all if it fails.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The same model in this process, for the tracker that plays it.
        addFixtureModel();
    }

    void helpNamesTheModel()
    {
        const CliRun result = run({QStringLiteral("template"), QStringLiteral("--help")});
        QCOMPARE(result.exitCode, 0);
        // The match covers order and separators too, so ZR990 must directly follow ZR330.
        QVERIFY2(result.out.contains(QLatin1String("ZR740, ZR720, Lumo, ZR330, ZR990")), qPrintable(result.out));
    }

    void templateIsSaved()
    {
        const QString out = m_dir.filePath(QStringLiteral("default.cf990"));
        const CliRun result = run({QStringLiteral("template"), QStringLiteral("ZR990"), QStringLiteral("-o"), out});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        ConfigDocument saved;
        QVERIFY(ConfigFileReader::readFile(out, saved).ok());
        QCOMPARE(saved.rootElement()->name(), QStringLiteral("zr990"));
        QCOMPARE(ConfigDocument::findParamElement(saved.rootElement(), QStringLiteral("0501"))
                     ->attribute(QStringLiteral("param_value")),
                 QStringLiteral("internet"));
    }

    void trackerIsIdentifiedAndRead()
    {
        VirtualTracker tracker;
        QVERIFY(tracker.setModel(QStringLiteral("ZR990")));
        ZR_VERIFY_OK(tracker.loadTemplate());
        // Without this, a read that merely wrote out the template could pass the comparison at the
        // end.
        tracker.varyValues();
        tracker.setImei(QStringLiteral("861234567890123"));
        ZR_VERIFY_OK(tracker.start());

        const CliRun identified = run({QStringLiteral("identify"), QStringLiteral("--port"), tracker.portPath()});
        QVERIFY2(identified.exitCode == 0, qPrintable(identified.err));
        // Earlier output is allowed, but these three lines must come last, with the IMEI set
        // above.
        QVERIFY2(identified.out.endsWith(QLatin1String("Model: ZR990\nFirmware: 9.9.0\nIMEI: 861234567890123\n")),
                 qPrintable(identified.out));

        const QString out = m_dir.filePath(QStringLiteral("read.cf990"));
        const CliRun read = run({QStringLiteral("read"), QStringLiteral("--port"), tracker.portPath(),
                                 QStringLiteral("--model"), QStringLiteral("ZR990"), QStringLiteral("-o"), out});
        QVERIFY2(read.exitCode == 0, qPrintable(read.err));
        ConfigDocument saved;
        QVERIFY(ConfigFileReader::readFile(out, saved).ok());
        // An empty id list would let the loop below pass without checking anything.
        QCOMPARE(tracker.ids().size(), 3);
        for (const QString& id : tracker.ids()) {
            const ConfigElement* element = ConfigDocument::findParamElement(saved.rootElement(), id);
            // On null this leaves the slot, so the dereference below is not reached; the message
            // gives the missing id.
            QVERIFY2(element, qPrintable(id));
            QCOMPARE(element->attribute(QStringLiteral("param_value")), tracker.value(id));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliModel)
#include "tst_climodel.moc"
