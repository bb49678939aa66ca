/*
 * Runs a text-setting callback at once and again on each language change of a widget, by way of an
 * event filter that the widget owns.
 */
#include "ui/Retranslation.h"

#include <QEvent>
#include <QWidget>

namespace zr {

namespace {

class RetranslationFilter final : public QObject
{
public:
    RetranslationFilter(QWidget* widget, std::function<void()> setTexts)
        : QObject(widget), m_setTexts(std::move(setTexts))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            m_setTexts();
        // Lets the event pass, so the widget still handles the change itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_setTexts;
};

} // namespace

void keepTranslated(QWidget* widget, std::function<void()> setTexts)
{
    // Has to precede the move below, which leaves setTexts unusable.
    setTexts();
    new RetranslationFilter(widget, std::move(setTexts));
}

} // namespace zr
