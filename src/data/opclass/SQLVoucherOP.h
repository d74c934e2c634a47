#pragma once

// The operation object of every voucher: load, save, post, recheck, undo
// recheck, invalidate, red reversal, delete, comment, edit and filling from
// another voucher. The voucher (ISQLVoucherElement) decides what is allowed
// and gives every statement; this object asks, confirms, makes sure nobody
// changed the row since it was read, runs the statements with the log
// statement in one transaction and sets the voucher's new status.
//
// Beyond the plain pattern: every state-changing batch starts with a guard
// that the row is still as it was read (the voucher's ModifiedTime probe),
// so a change another user made first is refused with the concurrency text
// instead of being reported as done; after a successful write the voucher
// reads its row again, so that its next command probes the stamp it wrote.
//
// TSQLReadAbleElementOp is the read-only sibling (periods): it only loads.

#include "core/UniqueElement.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/DataInterfaces.h"
#include "data/opclass/SqlOp.h"

class TSQLVoucherOP : public Implements<TAggregatedUniqueElement, ISynchronizationAble, IAddCommentable, IDelAble,
                                        IElement, IUnCheckAble, IRecheckAble, IInValidAble, IRedable, IPostAble,
                                        IEditable, INewOneAble> {
public:
    // The controller must answer ISQLVoucherElement (EAssertionFailed).
    explicit TSQLVoucherOP(IInterface* controller);
    ZELVO_CLASS(TSQLVoucherOP)

    // IElement: the voucher's.
    TGUID GetID() override { return TAggregatedUniqueElement::GetID(); }
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override;

    // ISynchronizationAble: direction 0 reads the voucher's row (other
    // directions: 1); the loaded flag and the voucher's stored mark are set
    // when it was read.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded; }
    void SetSynchronized(int value) override { m_loaded = value; }
    bool NeedsRefresh() override;
    void ClearLoaded() { m_loaded = 0; }

    // The commands: 0 done, 1 refused, cancelled or changed by someone
    // else, E_FAIL when the database step failed. Silent shows nothing.
    int Post(bool silent) override;
    bool CanRecheck(QString& reason) override;
    int Recheck(bool silent) override;
    bool CanUnCheck(QString& reason) override;
    int UnCheck(bool silent) override;
    int Invalidate(bool silent) override;
    int RedReverse(bool silent) override;
    bool CanDelete(QString& reason) override;
    int Delete(bool silent) override;
    bool CanAddComment() override { return true; }
    int AddComment(bool silent) override;
    int Edit() override;
    int NewOneAndSave() override;
    int NewOne() override;

    // Stores the voucher: a new GUID and an insert (with the made-by log)
    // for a voucher without ID or whose row was never stored, else the
    // update. A voucher read or stored before whose row is missing was
    // deleted by another user: refused (1) with the changed-by-other text.
    int Save(bool silent = false);
    // Changed since it was read: the ModifiedTime probe reads 0.
    bool IsModified();

private:
    ComPtr<ISQLVoucherElement> voucher();
    ComPtr<ISqlAccountBookElement> book();
    ComPtr<ISqlDataConn> conn();
    // One status command: may-do test, confirmation, guarded batch, status.
    struct Command;
    int run(const Command& command, bool silent);
    int save(bool silent);
    int saveOnce(bool silent);
    // Reads the row again after a write; the result does not matter.
    void reread();
    // The voucher's row read back after a batch, and taking what it read.
    static sqlop::TReadBack readBackOf(ISQLVoucherElement* v);
    void tookReadBack(const sqlop::TReadBack& readBack);
    // The form's result with "saved" set: the values into the voucher and
    // the voucher stored; any other outcome E_FAIL.
    int takeFormResult(IEditUI* form, int modalResult, bool andSave);

    int m_loaded = 0;
};

class TSQLReadAbleElementOp : public Implements<TAggregatedUniqueElement, ISynchronizationAble> {
public:
    // The controller must answer ISqlReadAbleElement (EAssertionFailed).
    explicit TSQLReadAbleElementOp(IInterface* controller);
    ZELVO_CLASS(TSQLReadAbleElementOp)

    // Direction 0 reads the row and then counts as loaded, even when the
    // reading failed; other directions: 1.
    int Synchronize(int direction, IProgressTaskCallback* progress) override;
    int IsSynchronized() override { return m_loaded; }
    void SetSynchronized(int value) override { m_loaded = value; }
    bool NeedsRefresh() override;

private:
    int m_loaded = 0;
};
