#pragma once

#include "ui/ProjectLinks.h"

#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;

namespace zr {

namespace Ui {
class TAboutBox;
}

using UrlOpener = std::function<void(const QUrl&)>;

// The default way to follow a link: the desktop's handler; failures are not reported.
UrlOpener DesktopUrlOpener();

// The about box (laid out in Unit3.ui).
class TAboutBox final : public QDialog
{
    Q_OBJECT
public:
    // A link whose address is empty is not shown.
    TAboutBox(const QString& programVersion, const ProjectLinks& links, QWidget* parent = nullptr);
    ~TAboutBox() override;

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    void Label3Click();
    void Label4Click();
    void Label5Click();
    void Label7Click();

    // Opens centred on the screen, not on the window.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeLink(QLabel* label);
    void open(const QString& address);

    std::unique_ptr<Ui::TAboutBox> m_ui;
    ProjectLinks m_links;
    UrlOpener m_openUrl;
};

} // namespace zr
