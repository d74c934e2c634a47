#pragma once

// The operation object every basic-data record (ware, customer, provider,
// store room, contact, department, model, capital account, heading...)
// aggregates: it loads and saves the record and carries out delete, disable,
// enable and edit. The record supplies the statements and decides what is
// allowed (ISqlBaseElement); the operation asks, confirms and runs, through
// the steps all SQL operations share (SqlOp.h).

#include "core/UniqueElement.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/ElementInterfaces.h"

class TSQLBaseElementOP : public Implements<TAggregatedUniqueElement, ISynchronizationAble, IElement, IDisHideAble,
                                            IHideAble, IDelAble, IEditable> {
public:
    // The controller must answer ISqlBaseElement (EAssertionFailed otherwise).
    explicit TSQLBaseElementOP(IInterface* controller);
    ZELVO_CLASS(TSQLBaseElementOP)

    virtual TGUID GetTypeID() { return TGUID(); }

    // ISynchronizationAble: direction 0 reads the record's row (0 read and
    // the record marked stored, 1 no row, E_FAIL); other directions answer
    // 1. NeedsRefresh: the record's change probe reads 0.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded; }
    void SetSynchronized(int value) override { m_loaded = value; }
    bool NeedsRefresh() override;
    // The record's row as the select statement gives it (the IID first):
    // its values taken, the record read and stored. A load by itself and a
    // read of several records in one statement both come here.
    void TakeRow(const TFields& fields);

    // IElement: the record's identity and texts.
    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override;

    // Enable and disable run the record's statement and change its status
    // only when a row was changed; a row another user deleted meanwhile is
    // refused (1) with the changed-by-other message.
    int DisHide() override;
    int Hide() override;
    // The record's delete test (CanDo kind 2).
    bool CanDelete(QString& reason) override;
    // Refused by the delete test, not confirmed, or the row already gone: 1.
    int Delete(bool silent) override;
    // The record's edit dialog, then Save; E_FAIL when nothing was saved.
    int Edit() override;

    // Prepares the record (a refusal there ends the save with its result),
    // gives a record without ID a new one, and inserts it, or updates the
    // row when the table has it. A record read or stored before whose row
    // is missing, and an update that finds the row gone, are refused (1)
    // with the changed-by-other message; only a record never stored is
    // inserted. A save that went through marks the record stored.
    int Save();

private:
    // The controller's interfaces; the controller owns this object, so no
    // reference is kept.
    ISqlBaseElement* Record() const { return m_record; }
    ComPtr<ISqlDataConn> Connection();
    // Runs the command statement behind the existence guard; on 0 the record
    // takes the new status.
    int RunStatusCommand(const QString& statement, int newStatus, bool silent);

    ISqlBaseElement* m_record = nullptr;
    int m_loaded = 0;
};
