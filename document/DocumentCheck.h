#pragma once

#include <QList>
#include <QString>

namespace zr {

class ConfigElement;

// What stands in the way of sending a document to a device, found before anything is sent:
// ids that are not four hexadecimal digits or occur more than once, values outside their
// type and limits, and values that would end their command early on the wire.
struct DocumentProblem
{
    enum class Kind
    {
        MalformedId,  // not four hexadecimal digits
        DuplicateId,  // held by more than one parameter (reported once, at its first holder)
        InvalidValue, // fails its type or limits
        UnsafeValue,  // holds ";", CR or LF
    };

    Kind kind;
    const ConfigElement* element;
    QString id;          // as written, not upper-cased
    int occurrences = 1; // for DuplicateId
    QString detail;      // for InvalidValue: the document's own error, when it has one
};

namespace DocumentCheck {

bool isWellFormedId(const QString& id);
// A ";", CR or LF inside a command would end it early and let the device run what follows.
bool breaksCommand(const QString& text);

// Malformed and duplicated ids of every parameter under `root`, in document order.
QList<DocumentProblem> idProblems(const ConfigElement* root);
// Values that fail their check or would break their command.
QList<DocumentProblem> valueProblems(const ConfigElement* root);

} // namespace DocumentCheck
} // namespace zr
