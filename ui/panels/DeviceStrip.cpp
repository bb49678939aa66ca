/*
 * Makes the device-type list, the two identification buttons and the read-only IMEI and firmware
 * fields, and puts them into rows the caller supplies. After connectEngine() the engine drives the
 * display: the start of an identification empties both fields and the replies fill them. The list
 * works both ways: the operator's choice goes out as modelChosen(), while a type set in the
 * engine's context is selected without that signal. The IMEI has no other store here than its
 * field, which imei() reads.
 */
#include "ui/panels/DeviceStrip.h"

#include "device/DeviceContext.h"
#include "device/DeviceEngine.h"
#include "document/DeviceCatalogue.h"
#include "ui/ActionBinding.h"
#include "ui/Retranslation.h"
#include "ui/mainwindow/WindowActions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zr {

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, QAction* action)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    bindButtonToAction(button, action);
    return button;
}

QLineEdit* makeReadOnlyField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    return field;
}

} // namespace

DeviceStrip::DeviceStrip(WindowActions& actions, QWidget* host) : QObject(host), m_host(host)
{
    setObjectName(QStringLiteral("DeviceStrip"));
    m_cbTrassType = new QComboBox(host);
    m_cbTrassType->setObjectName(QStringLiteral("CBTrassType"));
    m_cbTrassType->setEditable(false);
    // connectEngine() selects a row by the engine's type number, so the order of these texts has
    // to match that numbering.
    m_cbTrassType->addItems(DeviceCatalogue::listTexts());
    m_cbTrassType->setCurrentIndex(0);
    m_cbTrassType->setMinimumWidth(130);
    // activated also fires when the operator chooses the current entry again. modelChosen() drops
    // the index, so a listener reads it from deviceTypeBox().
    connect(m_cbTrassType, QOverload<int>::of(&QComboBox::activated), this, &DeviceStrip::modelChosen);

    // Both actions must have been added before the strip is made, since action() gives nullptr for
    // an unknown name.
    m_autoConfig = makeButton(host, "BAutoTypeConfLoad", actions.action("AAutoConfig"));
    m_autoConfigDef = makeButton(host, "DAutoDef", actions.action("AAutoConfigDef"));
    m_eImei = makeReadOnlyField(host, "EIMEI");
    m_eImei->setFixedWidth(130);
    m_eFw = makeReadOnlyField(host, "EFW");
    m_eFw->setMinimumWidth(330);
}

void DeviceStrip::placeIn(QHBoxLayout& typeRow, QHBoxLayout& firmwareRow)
{
    auto* type = new QLabel(m_host);
    auto* imei = new QLabel(m_host);
    auto* firmware = new QLabel(m_host);
    keepTranslated(m_host, [type, imei, firmware] {
        type->setText(tr("Тип устройства"));
        imei->setText(tr("IMEI: "));
        firmware->setText(tr("FW:"));
    });
    typeRow.addWidget(type);
    typeRow.addWidget(m_cbTrassType);
    typeRow.addWidget(m_autoConfig);
    typeRow.addWidget(m_autoConfigDef);
    typeRow.addWidget(imei);
    typeRow.addWidget(m_eImei);
    firmwareRow.addWidget(firmware);
    // CustomCommandBox gives its list a stretch of 1, so in a shared row this field gets about
    // twice the list's width.
    firmwareRow.addWidget(m_eFw, 2);
}

QString DeviceStrip::imei() const
{
    return m_eImei->text();
}

void DeviceStrip::connectEngine(DeviceEngine& engine)
{
    connect(&engine.dispatcher(), &ResponseDispatcher::firmwareReceived, m_eFw, &QLineEdit::setText);
    connect(&engine.dispatcher(), &ResponseDispatcher::imeiReceived, m_eImei, &QLineEdit::setText);
    // Without this the previous device's values would stay in view until the new one answers, or
    // for good if it does not.
    connect(&engine.actions(), &DeviceActions::identificationStarted, this, [this]() {
        m_eImei->clear();
        m_eFw->clear();
    });
    connect(&engine.context(), &DeviceContext::deviceTypeChanged, this, [this](int type) {
        // Selecting by program must not run the operator's handler.
        const QSignalBlocker blocker(m_cbTrassType);
        m_cbTrassType->setCurrentIndex(type);
    });
}

} // namespace zr
