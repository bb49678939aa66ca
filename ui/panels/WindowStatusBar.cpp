/*
 * Lays out the status bar as two fixed-width sunken panels, the operation's state and the version,
 * followed by a hint that takes the remaining width. The labels themselves hold the texts, so the
 * setters write straight to them and the operation's text is read back from its label.
 */
#include "ui/panels/WindowStatusBar.h"

#include <QLabel>

namespace zr {

WindowStatusBar::WindowStatusBar(const QString& programVersion, QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(true);
    m_operation = new QLabel(this);
    m_operation->setObjectName(QStringLiteral("StatusBar1Panel0"));
    m_operation->setFixedWidth(250);
    m_operation->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_operation->setFrameShape(QFrame::Panel);
    m_operation->setFrameShadow(QFrame::Sunken);
    auto* version = new QLabel(programVersion, this);
    version->setObjectName(QStringLiteral("StatusBar1Panel1"));
    version->setFixedWidth(50);
    version->setFrameShape(QFrame::Panel);
    version->setFrameShadow(QFrame::Sunken);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("StatusBar1Hint"));
    // Stays hidden until showHint gets a non-empty text.
    m_hint->hide();
    addWidget(m_operation);
    addWidget(version);
    addWidget(m_hint, 1);
}

void WindowStatusBar::showHint(const QString& text)
{
    m_hint->setText(text);
    // A hint wider than the room left can still be read whole in the tooltip.
    m_hint->setToolTip(text);
    m_hint->setVisible(!text.isEmpty());
}

void WindowStatusBar::setOperationText(const QString& text)
{
    m_operation->setText(text);
    // The panel keeps its width; a longer message is whole in the tooltip.
    m_operation->setToolTip(text);
}

QString WindowStatusBar::operationText() const
{
    return m_operation->text();
}

} // namespace zr
