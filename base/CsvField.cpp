#include "base/CsvField.h"

namespace zr {

QString csvField(const QString& text)
{
    QString field;
    field.reserve(text.size() + 1);
    // A spreadsheet runs a field that starts so as a formula (=HYPERLINK(...), @SUM(...)); the
    // apostrophe makes it text, as spreadsheets' own exports do.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        field += QLatin1Char('\'');
    // CR and LF stay, quoted, so a field keeps its lines; every other control character is
    // written as \xHH, as the terminal's table shows it, so that none reaches a terminal or an
    // application that acts on it.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 || (u >= 0x7F && u <= 0x9F)) && u != '\r' && u != '\n')
            field += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            field += c;
    }
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n')) &&
        !field.contains(QLatin1Char('\r')))
        return field;
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace zr
