#pragma once

// An element with an identity, a caption and a description, for the
// controls that show elements.

#include "core/ComObject.h"
#include "core/Interfaces.h"

class TNamedElement : public Implements<TInterfacedObject, IElement> {
public:
    ZELVO_CLASS(TNamedElement)
    explicit TNamedElement(QString caption, QString description = QString(), TGUID id = TGUID::create())
        : m_caption(std::move(caption)), m_description(std::move(description)), m_id(id)
    {
    }
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return m_caption; }
    QString GetDescription() override { return m_description; }
    QString GetTypeCaption() override { return QStringLiteral("客户"); }

private:
    QString m_caption;
    QString m_description;
    TGUID m_id;
};
