#pragma once

#include <QList>
#include <QPointer>
#include <QTabWidget>

// A tab panel whose controls lie on the window itself, above the panel, at the window
// positions that the layouts give them; each tab's controls show only while it is the
// current tab. The pages of the panel stay empty.
class TabPanel final : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TabPanel)

public:
    explicit TabPanel(QWidget *parent = nullptr);
    ~TabPanel() override;

    // Adds a tab after the others, with the controls that lie on it.
    void AddTab(const QString &caption, const QList<QWidget *> &controls);

private:
    void showControlsOf(int current);

    QList<QList<QPointer<QWidget>>> myControls;
};
