#pragma once

// A navigator node over the top objects of other kinds.

#include <QList>

#include "data/DBManagers.h"
#include "interfaces/KindCatalogue.h"

// A node over the top objects of other kinds, as the book resolves them (a
// kind the book does not hold is left out): the headings' node holds the
// income and the expense tree.
// byRight: only the kinds the logged-in user holds some right of.
class TKindsNode : public TDbManager {
public:
    TKindsNode(const TGUID& id, const QString& caption, QList<TKind> kinds, bool byRight = false);
    ZELVO_CLASS(TKindsNode)
    QString GetCaption() override { return m_caption; }
    int LoadData() override;

private:
    QString m_caption;
    QList<TKind> m_kinds;
    bool m_byRight;
};

// The organisations among the basic data: departments, providers,
// customers and cooperating units, those the user has any right on, under
// one page and one search.
class TOrganManager : public TKindsNode {
public:
    TOrganManager();
    ZELVO_CLASS(TOrganManager)
};


// Every organisation a contact may belong to, store rooms included: the
// node the contact dialog picks the organisation in.
class TOrganWithStoreRoomManager : public TKindsNode {
public:
    TOrganWithStoreRoomManager();
    ZELVO_CLASS(TOrganWithStoreRoomManager)
    QString GetDescription() override { return QStringLiteral("组织机构"); }
};

// The organisation the user picks in the selection dialog under the root of
// that kind (TKind::Organs or TKind::OrgansWithStoreRooms), a typed name
// searched among its kinds; null when nothing is picked or the pick is no
// organisation.
ComPtr<IInterface> SelectOrgan(ISqlAccountBookElement* book, TKind root, const QString& text);
