#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "document/Cp1251.h"
#include "document/DeviceCatalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <pugixml.hpp>

using namespace zr;

// The largest built-in template: the document work behind choosing a model, loading and saving.
class BenchDocument final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parseLumo();
    void loadLumo();
    void loadLumoTemplate();
    void saveLumoToBytes();
    void saveLumoToFile();

private:
    QByteArray m_templateBytes;
    QByteArray m_templateUtf8;
    QTemporaryDir m_dir;
};

void BenchDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Loading the template once registers the resources; the bytes are then read straight.
    ConfigDocument doc;
    QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, doc).ok());
    QFile file(DeviceCatalogue::templateResourcePath(DeviceCatalogue::kLumo));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_templateBytes = file.readAll();
    m_templateUtf8 = Cp1251::decode(m_templateBytes).toUtf8();
    qInfo("Lumo template: %lld bytes", static_cast<long long>(m_templateBytes.size()));
}

// The XML parse alone, on text already decoded to UTF-8.
void BenchDocument::parseLumo()
{
    QBENCHMARK
    {
        pugi::xml_document xml;
        const pugi::xml_parse_result r =
            xml.load_buffer(m_templateUtf8.constData(), static_cast<size_t>(m_templateUtf8.size()),
                            pugi::parse_escapes | pugi::parse_declaration, pugi::encoding_utf8);
        QVERIFY(r);
    }
}

// Decoding, parsing and building the ConfigDocument.
void BenchDocument::loadLumo()
{
    QBENCHMARK
    {
        ConfigDocument doc;
        QVERIFY(ConfigFileReader::readBytes(m_templateBytes, doc).ok());
    }
}

// The same through the catalogue, resource read included.
void BenchDocument::loadLumoTemplate()
{
    QBENCHMARK
    {
        ConfigDocument doc;
        QVERIFY(DeviceCatalogue::loadTemplate(DeviceCatalogue::kLumo, doc).ok());
    }
}

void BenchDocument::saveLumoToBytes()
{
    ConfigDocument doc;
    QVERIFY(ConfigFileReader::readBytes(m_templateBytes, doc).ok());
    QBENCHMARK
    {
        const QByteArray bytes = ConfigFileWriter::toBytes(doc);
        QVERIFY(!bytes.isEmpty());
    }
}

void BenchDocument::saveLumoToFile()
{
    ConfigDocument doc;
    QVERIFY(ConfigFileReader::readBytes(m_templateBytes, doc).ok());
    const QString path = m_dir.filePath(QStringLiteral("bench.cflumo"));
    QBENCHMARK
    {
        QVERIFY(ConfigFileWriter::writeFile(doc, path).ok);
    }
}

QTEST_GUILESS_MAIN(BenchDocument)
#include "bench_document.moc"
