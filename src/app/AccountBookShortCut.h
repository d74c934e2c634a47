#pragma once

// TAccountBookElementShortCut: one registered account book as a list row.
// The program lists the books of the option file's [UNCList] this way; a row
// shows the book's caption and address, opens the book's information, tests
// the book, makes it the default book and removes its registration. A failed
// opening leaves a visit record in the machine's registry.

#include "interfaces/Program.h"
#include "core/DateTime.h"
#include "framework/opclass/ListColumns.h"

class TAccountBookElementShortCut
    : public Implements<TInterfacedObject, IShortCutElement, IContextMenuAble, ITypedElement, IPriorityListItem,
                        IUNCElement> {
public:
    ZELVO_CLASS(TAccountBookElementShortCut)

    struct TDetail {
        TGUID ID;
        QString UNC;
        TDateTime LastVisitDateTime;
        int32_t Frequency = 0;
        QString Caption;
        QString Version;
        // 0 not tried, 1 the last opening failed, 2 the registration was removed.
        int32_t LastVisitStats = 0;
    };

    // A fresh ID, the address and the caption registered for it.
    TAccountBookElementShortCut(IProgram* program, const QString& unc, const QString& caption);

    // IUniqueObject, IElement
    TGUID GetID() override { return m_detail.ID; }
    QString GetCaption() override { return m_detail.UNC; }
    QString GetDescription() override { return m_detail.UNC; }
    QString GetTypeCaption() override { return QStringLiteral("帐套快捷方式"); }

    // ITypedElement: the account-book kind; 1 for the default account book.
    TGUID GetTypeIID() override;
    int GetStatus() override { return IsDefault() ? 1 : 0; }

    // IPriorityListItem: "帐套名称" (the caption) and "路径" (the address).
    ZELVO_LIST_COLUMNS()
    static const TListColumnTable<TAccountBookElementShortCut>& ListColumns();

    // IUNCElement: the address without its "SRV:" prefix.
    QString GetUNC() override;
    // IShortCutElement: the book's information element; null (and state 1 in
    // the visit record) when the book cannot be reached.
    ComPtr<IInterface> GetTarget() override;
    // IContextMenuAble: default book, test, separator, remove registration.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // The default account-book option equals the address (case-sensitive).
    bool IsDefault();
    // Asks, then stores the address as the default account book.
    void SetAsDefault();
    void TestAccountBook();
    // Removes the [UNCList] entry without asking; the row then reads "已删除".
    void Unregister();
    // HKEY_LOCAL_MACHINE\<root>\AccountBook\<address as one key segment>;
    // nothing when the key cannot be created.
    void SaveVisitRecord();

    const TDetail& Detail() const { return m_detail; }

private:
    const TListColumnTable<TAccountBookElementShortCut>& columnTable() { return ListColumns(); }
    // A shortcut is no book's: no column of it is masked.
    ISqlAccountBookElement* columnBook() { return nullptr; }
    TDetail m_detail;
    ComPtr<IProgram> m_program;
};
