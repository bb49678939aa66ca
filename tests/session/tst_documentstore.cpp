/*
 * Exercises DocumentStore against real files, folders and FIFOs made in one temporary folder. The
 * data-driven tests take their input and expected status from a table of rows, and one test body
 * checks both the accepted and the refused rows. For opening, the document is filled from a
 * template first, so that a refused file can be told from one that replaced the content. Templates
 * are loaded into a fresh document, which must stay empty when the model name is refused.
 */
#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "session/DocumentStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace zr;

// Lets the status enums be columns of a test table; QFETCH gets them back out of a QVariant by
// their metatype.
Q_DECLARE_METATYPE(zr::OpenedFile::Status)
Q_DECLARE_METATYPE(zr::ChosenTemplate::Status)

class TestDocumentStore final : public QObject
{
    Q_OBJECT

private:
    // One folder serves every row and test of the run, so each path in it needs a name of its own:
    // mkfifo, for one, fails on a path that exists.
    QTemporaryDir m_dir;

    // A short write counts as a failure too. QVERIFY cannot be used here, as it returns without a
    // value, so qFatal ends the run. The QFile closes on return, which flushes the bytes before
    // the caller opens the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void open_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OpenedFile::Status>("status");
        QTest::addColumn<bool>("emptyFile");
        using S = OpenedFile::Status;
        QTest::newRow("parameters") << "file" << QByteArray(R"(<r><p param_num="0001" param_value="1"/></r>)")
                                    << S::Opened << false;
        // Well-formed, but its p has no param_num: the file still counts as read, unlike the
        // malformed one.
        QTest::newRow("no parameter") << "file" << QByteArray("<r><p/></r>") << S::NoParameters << false;
        // Shares its status with the declaration-only row below; emptyFile is what tells zero
        // bytes from a file that has text but no element.
        QTest::newRow("empty file") << "file" << QByteArray() << S::NoElement << true;
        QTest::newRow("declaration only")
            << "file" << QByteArray("<?xml version=\"1.0\"?>\r\n") << S::NoElement << false;
        QTest::newRow("malformed") << "file" << QByteArray("<r><p") << S::Malformed << false;
        QTest::newRow("missing") << "missing" << QByteArray() << S::Missing << false;
        QTest::newRow("folder") << "folder" << QByteArray() << S::NotReadable << false;
        // A plain blocking open for reading would wait for a writer that never comes, so this row
        // also needs open() to return by itself.
        QTest::newRow("fifo") << "fifo" << QByteArray() << S::NotReadable << false;
    }

    void open()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(OpenedFile::Status, status);
        QFETCH(bool, emptyFile);
        // The row's name becomes the file name: "no parameter" gives no_parameter. For the kind
        // "missing" nothing is created at that path.
        QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '_'));
        if (kind == QLatin1String("file"))
            path = writeFile(QFileInfo(path).fileName(), bytes);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

        ConfigDocument document;
        QVERIFY(DocumentStore::loadTemplate(DeviceCatalogue::kLumo, document).ok());
        const QString before = document.rootElement()->name();
        const OpenedFile opened = DocumentStore::open(path, document);
        QCOMPARE(opened.status, status);
        QCOMPARE(opened.emptyFile, emptyFile);
        // A file that cannot be read leaves the document as it was; its reason names the path.
        QCOMPARE(opened.read(), status != OpenedFile::Status::Missing && status != OpenedFile::Status::NotReadable &&
                                    status != OpenedFile::Status::Malformed);
        if (!opened.read()) {
            QCOMPARE(document.rootElement()->name(), before);
            if (kind != QLatin1String("file"))
                QVERIFY2(opened.load.error.message.contains(path), qPrintable(opened.load.error.message));
        }
    }

    void loadTemplate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ChosenTemplate::Status>("status");
        // Starts just after kUnknown, so a model added to the catalogue gets its row here without
        // a change to this test.
        for (int position = DeviceCatalogue::kUnknown + 1; position < DeviceCatalogue::count(); ++position) {
            const QString name = DeviceCatalogue::model(position)->modelName;
            QTest::newRow(qPrintable(name)) << name << ChosenTemplate::Status::Loaded;
        }
        // This entry has a model name in the catalogue, yet asking for it must be refused like a
        // name that is not there.
        QTest::newRow("UNKNOWN") << DeviceCatalogue::model(DeviceCatalogue::kUnknown)->modelName
                                 << ChosenTemplate::Status::UnknownModel;
        QTest::newRow("no such model") << "ZR999" << ChosenTemplate::Status::UnknownModel;
    }

    void loadTemplate()
    {
        QFETCH(QString, name);
        QFETCH(ChosenTemplate::Status, status);
        ConfigDocument document;
        const ChosenTemplate chosen = DocumentStore::loadTemplate(name, document);
        QCOMPARE(chosen.status, status);
        if (chosen.ok()) {
            QCOMPARE(chosen.model->modelName, name);
            QCOMPARE(document.rootElement()->name(), chosen.model->rootName);
            QVERIFY(DocumentStore::modelNames().split(QLatin1String(", ")).contains(name));
        } else {
            QVERIFY(document.isEmpty());
        }
    }

    // The window's kind of save refuses a FIFO nobody reads at once, naming the reason.
    void fifoWithoutReader()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.cf740"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        ConfigDocument document;
        QVERIFY(DocumentStore::loadTemplate(DeviceCatalogue::kZR740, document).ok());
        // Opening a FIFO for writing normally blocks until someone opens the other end, and nobody
        // does here; without FailWithoutReader the test could hang.
        const SaveResult saved = DocumentStore::save(document, fifo, DocumentStore::ReaderWait::FailWithoutReader);
        QVERIFY(!saved.ok());
        // The whole text is compared, path included, so rewording the message means changing it
        // here as well.
        QCOMPARE(saved.error(), QStringLiteral("Не удалось записать в %1: из канала никто не читает").arg(fifo));
    }
};

QTEST_GUILESS_MAIN(TestDocumentStore)
#include "tst_documentstore.moc"
