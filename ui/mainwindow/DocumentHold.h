#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <utility>

namespace zr {

// While a safe write or a comparison works on the device, the context holds a stand-in for the
// document: the copy the device is read into, or the checked rows written as a document of their
// own. A file opened, a template chosen or a document saved meanwhile would go into or come from
// that stand-in, and the tree would be left on elements dropped with it. So the controls that do
// these are disabled for the time, and the handlers behind them ask isHeld() and refuse.
class DocumentHold final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Ends the hold it took when it goes; holds may nest, the outermost gives the controls back.
    class Guard
    {
    public:
        explicit Guard(DocumentHold* hold = nullptr) : m_hold(hold) {}
        Guard(Guard&& other) noexcept : m_hold(std::exchange(other.m_hold, nullptr)) {}
        Guard& operator=(Guard&& other) noexcept
        {
            if (this != &other) {
                release();
                m_hold = std::exchange(other.m_hold, nullptr);
            }
            return *this;
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { release(); }
        void release()
        {
            if (m_hold)
                std::exchange(m_hold, nullptr)->end();
        }

    private:
        QPointer<DocumentHold> m_hold;
    };

    // Controls whose "enabled" property is held false, and given back its state after.
    void setControls(const QList<QObject*>& controls);

    [[nodiscard]] Guard hold();
    bool isHeld() const { return m_depth > 0; }

private:
    void end();

    QList<QPointer<QObject>> m_controls;
    QList<std::pair<QPointer<QObject>, bool>> m_states;
    int m_depth = 0;
};

} // namespace zr
