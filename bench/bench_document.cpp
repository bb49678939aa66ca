// The document work behind choosing a model, loading and saving, on the largest built-in
// template; and how that work grows with the document (scaling: generated documents of about
// 720, 10 000 and 100 000 parameters, cost per parameter against the template's).
//   ./bench/bench_document            (scaling prints processor time per parameter)
#include "GeneratedDocuments.h"
#include "base/Cp1251.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "document/DeviceCatalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <ctime>
#include <functional>
#include <pugixml.hpp>
#include <vector>

using namespace zr;

namespace {

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor nanoseconds per parameter of one run of `work`: the median of several runs, as many
// as fit in about a second (at least three).
double nsPerParameter(const std::function<void()>& work, int parameters)
{
    std::vector<double> runs;
    const double begin = cpuNow();
    while (runs.size() < 3 || (cpuNow() - begin < 1.0 && runs.size() < 101)) {
        const double start = cpuNow();
        work();
        runs.push_back(cpuNow() - start);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2] * 1e9 / parameters;
}

} // namespace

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
    void scaling_data();
    void scaling();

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
        const QByteArray bytes = ConfigFileWriter::toBytes(doc).value();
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
        QVERIFY(ConfigFileWriter::writeFile(doc, path).ok());
    }
}

void BenchDocument::scaling_data()
{
    QTest::addColumn<int>("copies");
    QTest::newRow("Lumo template") << 1;
    QTest::newRow("Lumo x14") << 14;
    QTest::newRow("Lumo x139") << 139;
}

// Load (decode, parse, build), save (to bytes), collecting the parameters and the first id
// lookup (which builds the id index), per parameter.
void BenchDocument::scaling()
{
    QFETCH(int, copies);
    const QByteArray bytes = copies == 1 ? m_templateBytes : bench::lumoRepeated(copies);
    QVERIFY(!bytes.isEmpty());
    ConfigDocument doc;
    QVERIFY(ConfigFileReader::readBytes(bytes, doc).ok());
    const int params = bench::parameterCount(doc);
    const double load = nsPerParameter(
        [&] {
            ConfigDocument fresh;
            ConfigFileReader::readBytes(bytes, fresh);
        },
        params);
    const double save = nsPerParameter([&] { ConfigFileWriter::toBytes(doc).value(); }, params);
    const double collect = nsPerParameter(
        [&] {
            QStringList entries;
            ConfigDocument::collectParams(doc.rootElement(), entries);
        },
        params);
    QStringList entries;
    ConfigDocument::collectParams(doc.rootElement(), entries);
    const QString firstId = entries.first().section(QLatin1Char('='), 0, 0);
    ConfigElement* first = doc.findParam(firstId);
    QVERIFY(first);
    const double index = nsPerParameter(
        [&] {
            // A changed id makes the next lookup rebuild the index.
            first->setAttribute(QStringLiteral("param_num"), firstId);
            doc.findParam(QStringLiteral("FFFF"));
        },
        params);
    qInfo("%d parameters, %lld bytes: load %.0f ns, save %.0f ns, collect %.0f ns, index %.0f ns per parameter", params,
          static_cast<long long>(bytes.size()), load, save, collect, index);
}

QTEST_GUILESS_MAIN(BenchDocument)
#include "bench_document.moc"
