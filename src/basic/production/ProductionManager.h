#pragma once

// The product catalogue "产品目录": the navigator's node over the two
// catalogues of things the dealer deals in, the host models and the wares.
// It holds no data of its own; each load lists the managers of the kinds the
// current user holds some right on, host models first.

#include "data/DBManagers.h"

class TProductionManager : public TDbManager {
public:
    TProductionManager();
    ZELVO_CLASS(TProductionManager)

    int LoadData() override;
    QString GetCaption() override { return QStringLiteral("产品目录"); }
    QString GetDescription() override { return QStringLiteral("包括：\r\n主机和配件目录"); }
};
