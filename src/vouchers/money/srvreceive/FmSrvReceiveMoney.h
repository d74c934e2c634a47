#pragma once

// The service receipt's entry form: the receipt's form with the repair
// number, no list of employees, and the customer's service balance.

#include "vouchers/money/FmWareReceiveMoney.h"
#include "vouchers/money/srvreceive/SrvReceiveMoney.h"

class TFmSrvReceiveMoney : public TFmWareReceiveMoney {
    Q_OBJECT
public:
    explicit TFmSrvReceiveMoney(ISqlAccountBookElement* book, QWidget* parent = nullptr);

protected:
    // "维修应收R=维修S-已收维护费P".
    QString balanceLine(TCustElement* cust) override;
};
