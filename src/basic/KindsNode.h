#pragma once

// A navigator node over the top objects of other kinds.

#include <QList>

#include "data/DBManagers.h"
#include "interfaces/KindCatalogue.h"

// A node over the top objects of other kinds, as the book resolves them (a
// kind the book does not hold is left out): the headings' node holds the
// income and the expense tree.
class TKindsNode : public TDbManager {
public:
    TKindsNode(const TGUID& id, const QString& caption, QList<TKind> kinds);
    ZELVO_CLASS(TKindsNode)
    QString GetCaption() override { return m_caption; }
    int LoadData() override;

private:
    QString m_caption;
    QList<TKind> m_kinds;
};


// Every organisation a contact may belong to, store rooms included: the
// node the contact dialog picks the organisation in.
class TOrganWithStoreRoomManager : public TKindsNode {
public:
    TOrganWithStoreRoomManager();
    ZELVO_CLASS(TOrganWithStoreRoomManager)
};
