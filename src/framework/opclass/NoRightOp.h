#pragma once

// The operation objects an element hands out when the user lacks the right
// for an operation that exists in the element's state: they answer the same
// operation interfaces, so the command stays visible, and every operation
// refuses with the message that names the user and the operation. Both are
// aggregated by their element, which is bound to an account book.

#include "interfaces/Syntax.h"
#include "core/UniqueElement.h"

// The operation's controller as IAccountBookSyntax; null when it has none.
ComPtr<IAccountBookSyntax> GetAccountBookSyntaxOf(TAggregatedUniqueElement* op);
// The refusal for an operation of a basic-data record (of a voucher): the
// current user's log-in name (empty when no user is known) and the operation
// word, in an information box under the application title.
void ShowNoRight(TAggregatedUniqueElement* op, const QString& operationWord);
void ShowNoRightVoucher(TAggregatedUniqueElement* op, const QString& operationWord);

class TNoPowerVoucherOP : public Implements<TAggregatedUniqueElement, IUnCheckAble, IRecheckAble, IRedable,
                                            IPostAble, IInValidAble, INewable, IDelAble, IEditable, INewOneAble> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TNoPowerVoucherOP)

    bool CanUnCheck(QString& reason) override;
    int UnCheck(bool silent) override;
    bool CanRecheck(QString& reason) override;
    int Recheck(bool silent) override;
    int RedReverse(bool silent) override;
    int Post(bool silent) override;
    int Invalidate(bool silent) override;
    int New(ComPtr<IInterface>& newElement) override;
    QString GetItemKindCaption() override;
    bool CanDelete(QString& reason) override;
    int Delete(bool silent) override;
    int Edit() override;
    int NewOneAndSave() override;
    int NewOne() override;
};

class TNoPowerBaseElementOP
    : public Implements<TAggregatedUniqueElement, IDisHideAble, IHideAble, IDelAble, IEditable> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TNoPowerBaseElementOP)

    int DisHide() override;
    int Hide() override;
    bool CanDelete(QString& reason) override;
    int Delete(bool silent) override;
    int Edit() override;
};
