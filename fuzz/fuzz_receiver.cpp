// Any byte stream from the device, cut into any pieces, through the line assembler and the
// receiver acting on a real document.
//
// Input: byte 0 sets the context (bulk read active, template on identify, the assembler limit of
// the stand-alone check), byte 1 seeds the piece sizes, the rest is the stream.
//
// Properties:
// - the stand-alone assembler agrees with a plain reference split of the whole stream (line ends
//   CR LF, CR, LF; over-long lines dropped), whatever the pieces, and never holds more than its limit;
// - the receiver ends in the same state whether the stream came whole or in pieces;
// - outside a bulk read the document is never changed; inside one, without a template load, only
//   param_value attributes of existing elements change.

#include "base/Cp1251.h"
#include "base/LogMarkup.h"
#include "base/LogSink.h"
#include "device/DeviceContext.h"
#include "device/LineAssembler.h"
#include "device/PendingIds.h"
#include "device/ResponseDispatcher.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/DeviceCatalogue.h"
#include "fuzz/FuzzSupport.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

using namespace zr;

namespace {

// Keeps the received lines of the general log (what the operator sees of every line) and runs
// the markup parser over everything, as the views do.
class CollectingSink final : public LogSink
{
public:
    void write(LogChannel channel, LogKind kind, const QString& text, bool endLine) override
    {
        (void)endLine;
        (void)LogMarkup::parse(text, LogMarkup::colourOf(kind));
        if (channel == LogChannel::General && text != QLatin1String("\r\n"))
            generalLines.append(text);
        else if (channel == LogChannel::Replies && kind == LogKind::Error)
            ++redReplies;
    }

    QStringList generalLines;
    int redReplies = 0;
};

QString describe(const ConfigDocument& document, bool withValues)
{
    QString out;
    std::vector<std::pair<const ConfigElement*, int>> stack;
    if (document.rootElement())
        stack.push_back({document.rootElement(), 0});
    while (!stack.empty()) {
        const auto [element, depth] = stack.back();
        stack.pop_back();
        out += QString(depth, QLatin1Char('.')) + element->name();
        for (const XmlAttribute& a : element->attributes()) {
            if (withValues || a.name != QLatin1String("param_value"))
                out += QLatin1Char(' ') + a.name + QLatin1String("=[") + a.value + QLatin1Char(']');
        }
        out += QLatin1Char('\n');
        for (auto it = element->children().rbegin(); it != element->children().rend(); ++it)
            stack.push_back({it->get(), depth + 1});
    }
    return out;
}

// The two trees side by side, without building any text: the checks run on every input, the
// text form only when one fails.
bool sameTree(const ConfigElement* a, const ConfigElement* b, bool withValues)
{
    static const QString kValue = QStringLiteral("param_value");
    std::vector<std::pair<const ConfigElement*, const ConfigElement*>> stack{{a, b}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (!x || !y) {
            if (x != y)
                return false;
            continue;
        }
        if (x->name() != y->name() || x->attributes().size() != y->attributes().size() ||
            x->childCount() != y->childCount())
            return false;
        for (size_t i = 0; i < x->attributes().size(); ++i) {
            const XmlAttribute& p = x->attributes()[i];
            const XmlAttribute& q = y->attributes()[i];
            if (p.name != q.name || ((withValues || p.name != kValue) && p.value != q.value))
                return false;
        }
        for (int i = 0; i < x->childCount(); ++i)
            stack.push_back({x->child(i), y->child(i)});
    }
    return true;
}

// A copy of a document: values are implicitly shared, so this costs a fraction of reading the
// template again, which a template load in the middle of a stream would otherwise do per input.
void copyDocument(const ConfigDocument& from, ConfigDocument& to)
{
    to.clear();
    if (from.hasDeclaration())
        to.setDeclaration(from.declaration());
    if (!from.rootElement())
        return;
    ConfigElement* root = to.createRoot(from.rootElement()->name());
    std::vector<std::pair<const ConfigElement*, ConfigElement*>> stack{{from.rootElement(), root}};
    while (!stack.empty()) {
        const auto [source, target] = stack.back();
        stack.pop_back();
        for (const XmlAttribute& a : source->attributes())
            target->setAttribute(a.name, a.value);
        for (int i = 0; i < source->childCount(); ++i)
            stack.push_back({source->child(i), target->appendChild(source->child(i)->name())});
    }
}

// The lines a stream holds, by the plain rule: every CR LF, CR or LF ends a line; a line longer
// than `limit` is dropped; empty lines are left out (a CR and LF split across pieces add some).
QStringList referenceLines(const QString& text, qsizetype limit)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        const qsizetype length = i - start;
        if (length > 0 && length <= limit)
            lines.append(text.mid(start, length));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return lines;
}

// One receiver over a real document, built once and reset between inputs: building a document
// per input would cost far more than the stream itself. Values a reply stored are put back one by
// one; only after a template load (the document replaced) is the whole document copied again.
class Receiver
{
public:
    explicit Receiver(const ConfigDocument& pristine) : m_pristine(pristine)
    {
        readTemplate();
        QStringList params;
        ConfigDocument::collectParams(context.document().rootElement(), params);
        for (const QString& p : params)
            m_allIds.append(p.section(QLatin1Char('='), 0, 0));
        dispatcher.setPassword(QStringLiteral("58203"));
        dispatcher.setAwaiter(&pending);
        // Every model gets the small template: what matters here is that the document is
        // replaced in the middle of a stream, and the big templates would only slow the search.
        dispatcher.setTemplateLoader([this](int type) {
            ++templateLoads;
            if (type <= 0)
                return false;
            copyDocument(m_pristine, context.document());
            return true;
        });
        QObject::connect(&dispatcher, &ResponseDispatcher::valueStored, &context,
                         [this](const QString& id, const QString&) { m_stored.append(id); });
    }

    void reset(quint8 flags)
    {
        if (templateLoads > 0) {
            readTemplate();
        } else {
            for (const QString& id : std::as_const(m_stored)) {
                ConfigElement* element = ConfigDocument::findParamElement(context.document().rootElement(), id);
                if (element)
                    element->setAttribute(QStringLiteral("param_value"), m_original.value(id));
            }
        }
        m_stored.clear();
        templateLoads = 0;
        log.generalLines.clear();
        log.redReplies = 0;
        dispatcher.assembler().discardPartialLine();
        dispatcher.assembler().ReceivedLines.clear();
        context.setDeviceType(0);
        context.setDocumentModified(false);
        context.setTemplateOnIdentify(flags & 2);
        // An operation awaits every id (flags & 4) or none; a read stores values (flags & 1).
        pending.clear();
        pending.setStoresValues(flags & 1);
        if (flags & 4) {
            for (const QString& id : std::as_const(m_allIds))
                pending.expect(id);
        }
    }

    bool sameState(const Receiver& other) const
    {
        return pending.inFlight() == other.pending.inFlight() && pending.unanswered() == other.pending.unanswered() &&
               context.deviceType() == other.context.deviceType() &&
               context.documentModified() == other.context.documentModified() &&
               log.generalLines == other.log.generalLines &&
               sameTree(context.document().rootElement(), other.context.document().rootElement(), true);
    }

    QString state() const
    {
        return describe(context.document(), true) + QLatin1String("pending ") +
               pending.inFlight().join(QLatin1Char(',')) + QLatin1String("\nunanswered ") +
               pending.unanswered().join(QLatin1Char(',')) + QLatin1String("\ntype ") +
               QString::number(context.deviceType()) + QLatin1String(" modified ") +
               QString::number(context.documentModified()) + QLatin1Char('\n') +
               log.generalLines.join(QLatin1Char('|'));
    }

    DeviceContext context;
    CollectingSink log;
    PendingIds pending;
    ResponseDispatcher dispatcher{context, log};
    int templateLoads = 0;

private:
    void readTemplate()
    {
        copyDocument(m_pristine, context.document());
        m_original.clear();
        QStringList params;
        ConfigDocument::collectParams(context.document().rootElement(), params);
        for (const QString& p : params) {
            const QString id = p.section(QLatin1Char('='), 0, 0);
            if (!m_original.contains(id))
                m_original.insert(id, p.mid(p.indexOf(QLatin1Char('=')) + 1));
        }
    }

    const ConfigDocument& m_pristine;
    QStringList m_allIds;
    QStringList m_stored;
    QHash<QString, QString> m_original;
};

const QByteArray& smallTemplate()
{
    static const QByteArray bytes = [] {
        ConfigDocument document; // makes sure the compiled-in templates are registered
        DeviceCatalogue::loadTemplate(DeviceCatalogue::kZR330, document);
        QFile file(DeviceCatalogue::templateResourcePath(DeviceCatalogue::kZR330));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const quint8 flags = data[0];
    quint32 seed = data[1] | 1u;
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    std::vector<QByteArrayView> pieces;
    for (qsizetype at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype length = qMin<qsizetype>(stream.size() - at, 1 + (seed >> 16) % 48);
        pieces.push_back(stream.sliced(at, length));
        at += length;
    }

    // The assembler alone, with a small limit so that dropping is reached.
    const qsizetype limit = 1 + (flags >> 3);
    LineAssembler assembler(limit);
    QStringList assembled;
    for (const QByteArrayView piece : pieces) {
        assembler.append(piece);
        fuzz::check(assembler.ReceiveBuffer().size() <= limit, "the receive buffer stays within its limit");
        fuzz::check(!assembler.ReceiveBuffer().contains(QLatin1Char('\r')) &&
                        !assembler.ReceiveBuffer().contains(QLatin1Char('\n')),
                    "the receive buffer holds no line end");
        for (const QString& line : std::as_const(assembler.ReceivedLines)) {
            fuzz::check(line.endsWith(QLatin1String("\r\n")), "every line ends with CR LF", line);
            const QString body = line.chopped(2);
            fuzz::check(!body.contains(QLatin1Char('\r')) && !body.contains(QLatin1Char('\n')),
                        "a line holds no other line end", line);
            if (!body.isEmpty())
                assembled.append(body);
        }
        assembler.ReceivedLines.clear();
    }
    const QStringList expected = referenceLines(Cp1251::decode(stream), limit);
    fuzz::check(assembled == expected, "pieces assemble into the reference lines",
                assembled.join(QLatin1Char('|')) + QLatin1String("\n---\n") + expected.join(QLatin1Char('|')));

    // The receiver on a document, fed whole and in pieces.
    static ConfigDocument pristine;
    if (!pristine.rootElement())
        ConfigFileReader::readBytes(smallTemplate(), pristine);
    static Receiver whole(pristine);
    static Receiver split(pristine);
    whole.reset(flags);
    split.reset(flags);
    whole.dispatcher.receive(stream);
    for (const QByteArrayView piece : pieces)
        split.dispatcher.receive(piece);
    if (!whole.sameState(split))
        fuzz::fail("the receiver ends the same whether the stream came whole or in pieces",
                   whole.state() + QLatin1String("\n---\n") + split.state());

    if (!whole.pending.storesValues())
        fuzz::check(whole.templateLoads > 0 ||
                        sameTree(whole.context.document().rootElement(), pristine.rootElement(), true),
                    "outside a bulk read the document is not changed");
    if (whole.templateLoads == 0)
        fuzz::check(sameTree(whole.context.document().rootElement(), pristine.rootElement(), false),
                    "a reply changes only param_value");
    return 0;
}
