#pragma once

#include <QStringList>

#include "views/qvview.h"

// A view that records each notification as "changed" or "selected", and the model that
// sent it.
class RecordingView final : public QVView
{
public:
    void NotifyModelChanged(QVModel *model) override
    {
        log.append(QStringLiteral("changed"));
        sender = model;
    }
    void NotifyModelSelectedDataChanged(QVModel *model) override
    {
        log.append(QStringLiteral("selected"));
        sender = model;
    }

    QStringList log;
    QVModel *sender = nullptr;
};
