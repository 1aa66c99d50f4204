#include "mainwindow/tabpanel.h"

TabPanel::TabPanel(QWidget *parent)
    : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &TabPanel::showControlsOf);
}

TabPanel::~TabPanel() = default;

void TabPanel::AddTab(const QString &caption, const QList<QWidget *> &controls)
{
    myControls.append(QList<QPointer<QWidget>>(controls.begin(), controls.end()));
    addTab(new QWidget, caption);
    showControlsOf(currentIndex());
}

void TabPanel::showControlsOf(int current)
{
    for (qsizetype tab = 0; tab < myControls.size(); ++tab) {
        for (const QPointer<QWidget> &control : std::as_const(myControls[tab])) {
            if (control)
                control->setVisible(tab == current);
        }
    }
}
