#pragma once

#include "device/BulkTransfer.h"

#include <QObject>
#include <QStringList>

namespace zr {

class ConfigElement;
class ParameterTreeModel;
class SerialLink;

// How a read the window started ended, told where the operator looks: the status bar says when
// it was stopped or lost its device, and how far it got; the tree marks the parameters it left
// holding a substitute, until a later read answers them or the operator applies a value. The
// log keeps its own lines; reads made for a comparison or a safe write are not the window's.
class ReadReporter final : public QObject
{
    Q_OBJECT
public:
    ReadReporter(BulkTransfer& bulk, SerialLink& link, ParameterTreeModel& model, QObject* parent = nullptr);

    // Just before the window starts a read of root; forget() when the start was refused.
    void expect(const ConfigElement* root);
    void forget();

Q_SIGNALS:
    void statusReported(const QString& text);
    // The tree's marks of unread parameters changed: the filter and the view follow.
    void marksChanged();

private:
    void readFinished(const zr::BulkTransfer::Outcome& outcome);

    ParameterTreeModel& m_model;
    QStringList m_ids; // of the expected read, in document order
    bool m_expected = false;
    bool m_linkLost = false;
};

} // namespace zr
