#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zr {

class ConfigDocument;
class ConfigElement;

// One parameter that is not the same on both sides, found by its id.
struct CompareRow
{
    enum class Kind
    {
        Differs,   // both sides hold the id, with values that mean different things
        OnlyHere,  // only this document holds the id
        OnlyThere, // only the other side holds it
    };
    QString id; // upper case
    QString name;
    QString groupPath; // the names of the groups above it, outermost first, joined by " / "
    QString here;
    QString there;
    Kind kind = Kind::Differs;
};

struct CompareResult
{
    std::vector<CompareRow> rows; // this document's order, then the other side's extra ids
    int differ = 0;
    int oneSide = 0;
};

// Compares two configurations parameter by parameter (the first element of each id counts).
// ignoredThere: ids whose value on the other side is not known (a device that did not answer),
// reported as present here only.
CompareResult compareDocuments(const ConfigElement* here, const ConfigElement* there,
                               const QStringList& ignoredThere = {});

// The names of the elements above element that carry a param_name, outermost first.
QString groupPath(const ConfigElement* element);

} // namespace zr
