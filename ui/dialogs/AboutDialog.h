#pragma once

#include "ui/ProjectLinks.h"

#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;

namespace zr {

namespace Ui {
class AboutDialog;
}

using UrlOpener = std::function<void(const QUrl&)>;

// The default way to follow a link: the desktop's handler; failures are not reported.
UrlOpener DesktopUrlOpener();

// The about box (laid out in AboutDialog.ui).
class AboutDialog final : public QDialog
{
    Q_OBJECT
public:
    // A link whose address is empty is not shown.
    AboutDialog(const QString& programVersion, const ProjectLinks& links, QWidget* parent = nullptr);
    ~AboutDialog() override;

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // Opens centred on the screen, not on the window.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeLink(QLabel* label);
    void open(const QString& address);

    std::unique_ptr<Ui::AboutDialog> m_ui;
    ProjectLinks m_links;
    UrlOpener m_openUrl;
};

} // namespace zr
