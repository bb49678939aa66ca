// Files from anywhere: inputs that once broke the save-and-read-back property, and a template
// cut short at every byte. Whatever the reader accepts must save and read back unchanged; what
// it refuses must leave the document as it was, with a reason.

#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"
#include "support/DocumentText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zr;
using namespace zr::test;

Q_DECLARE_METATYPE(zr::LoadResult::Status)

class TestFileInput final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foundInputs_data();
    void foundInputs();
    void truncatedTemplate_data();
    void truncatedTemplate();

private:
    // Reads `bytes` into a document holding a sentinel; returns the status and checks the
    // round trip of an accepted file or the untouched sentinel of a refused one.
    static LoadResult::Status readAndCheck(const QByteArray& bytes, const QString& path = QString());
};

LoadResult::Status TestFileInput::readAndCheck(const QByteArray& bytes, const QString& path)
{
    ConfigDocument document;
    document.createRoot(QStringLiteral("sentinel"))->setAttribute(QStringLiteral("kept"), QStringLiteral("1"));
    const QString sentinel = documentText(document);
    const LoadResult result =
        path.isEmpty() ? ConfigFileReader::readBytes(bytes, document) : ConfigFileReader::readFile(path, document);
    if (result.status == LoadResult::Status::Error) {
        if (documentText(document) != sentinel || result.error.message.isEmpty())
            return LoadResult::Status(-1);
        return result.status;
    }
    const Result<QByteArray> written = ConfigFileWriter::toBytes(document);
    if (!written) {
        qWarning("accepted but not writable: %s", qPrintable(written.error()));
        return LoadResult::Status(-1);
    }
    const QByteArray& saved = written.value();
    ConfigDocument again;
    const LoadResult reread = ConfigFileReader::readBytes(saved, again);
    if (reread.status != result.status || documentText(again) != documentText(document)) {
        qWarning("saved file reads back differently:\n%s---\n%s", qPrintable(documentText(document)),
                 qPrintable(documentText(again)));
        return LoadResult::Status(-1);
    }
    return result.status;
}

// The whole literal, NUL bytes included, without its terminator.
template <size_t N> QByteArray bytesOf(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

void TestFileInput::foundInputs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<LoadResult::Status>("status");
    using S = LoadResult::Status;
    const QByteArray cyrillic("<r v=\"\xc1\xc2\"/>\r\n");
    QTest::newRow("NUL inside the code page name")
        << bytesOf("<?xml version=\"1.0\" encoding=\"koi8-r\0\0\"?>\n") + cyrillic << S::Error;
    QTest::newRow("quote of the other kind inside the name")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-'251\"?>\r\n") << S::Error;
    QTest::newRow("NULs between declaration attributes")
        << bytesOf("<?xml version=\0\0\0\"1.0\" encoding=\"UAF-8\"?>\r\n<root/>") << S::Error;
    QTest::newRow("name matching a code page only loosely")
        << QByteArray("<?xml version=\"1.0\" encoding=\"wi<!--ndows-1251\"?>\r\n") + cyrillic << S::Error;
    QTest::newRow("declaration after other text")
        << bytesOf(" r\0//<?xml version=\"1.0\" encoding=\"windows-1\"?>\x02\0;") << S::Error;
    QTest::newRow("second declaration") << QByteArray(
                                               "<?xml version=\"1.0\"?><?xml version=\"1.0\" encoding=\"koi8-r\"?><r/>")
                                        << S::Error;
    QTest::newRow("instruction named like a declaration before the declaration")
        << bytesOf("<?xmlnv\"?>\r<?xml version=\"1.0\" encoding=\"windows-127\0\"?>\n") << S::Error;
    QTest::newRow("encoding= inside another attribute's value")
        << QByteArray("<?xml version=\"1.0\" standalone=\"a encoding='koi8-r'\"?><r v=\"ab\"/>") << S::Ok;
    QTest::newRow("blanks and single quotes in the declaration")
        << QByteArray("<?xml version = '1.0'\tencoding = 'windows-1251' ?>\r\n") + cyrillic << S::Ok;
    QTest::newRow("NUL-separated declaration of a known page")
        << bytesOf("<?xml\0version=\"1.0\"\0encoding=\"koi8-r\"?>") + cyrillic << S::Ok;
}

void TestFileInput::foundInputs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(LoadResult::Status, status);
    QCOMPARE(readAndCheck(bytes), status);
}

void TestFileInput::truncatedTemplate_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("ZR330") << DeviceCatalogue::kZR330;
}

void TestFileInput::truncatedTemplate()
{
    QFETCH(int, position);
    QFile resource(DeviceCatalogue::templateResourcePath(position));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray whole = resource.readAll();
    QVERIFY(!whole.isEmpty());

    // One file on disk, cut shorter and shorter, read through the same path as File > Open.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cut.cf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(whole), whole.size());
    file.close();
    int accepted = 0;
    int refused = 0;
    for (qsizetype length = whole.size(); length >= 0; --length) {
        QVERIFY(QFile::resize(path, length));
        const LoadResult::Status status = readAndCheck(QByteArray(), path);
        QVERIFY2(int(status) >= 0, qPrintable(QStringLiteral("cut at byte %1").arg(length)));
        (status == LoadResult::Status::Error ? refused : accepted)++;
    }
    // The whole file and its cuts after the root's end tag load; a cut inside the elements never does.
    QVERIFY(accepted >= 1);
    QVERIFY(refused > whole.size() / 2);
}

QTEST_GUILESS_MAIN(TestFileInput)
#include "tst_fileinput.moc"
