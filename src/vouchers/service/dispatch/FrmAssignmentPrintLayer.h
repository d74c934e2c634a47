#pragma once

// The work order's print options beside the print preview: the goods
// vouchers' options frame over the dispatch's options, whose default
// button writes the user's inbound value (the dispatch shares it).

#include "vouchers/goods/GoodsVoucherPrint.h"

class TFrmAssignmentPrintLayer : public TFrmGoodsPrintLayer {
public:
    TFrmAssignmentPrintLayer(IInterface* controller, IPrintAble2* owner, const TGoodsPrintKind& kind,
                             TGoodsPrintOptions& options)
        : TFrmGoodsPrintLayer(controller, owner, kind, options)
    {
        setObjectName(QStringLiteral("FrmAssignmentPrintLayer"));
    }
    ZELVO_CLASS(TFrmAssignmentPrintLayer)
};
