#pragma once

// Objects that store themselves as one XML element describe themselves as a
// list of named attributes (IXmlAttrObject); two operation objects turn such
// an object into XML and back, as attributes of one element (TAttrXmlOp) or
// as one child element per attribute (TTagXmlOp).
//
// Every text form escapes '&', '<' and '>' on writing and resolves entities
// on reading, so a value holding markup, an ampersand or the closing tag of
// its own attribute comes back unchanged; a text saved before escaping, with
// a bare '&' or '<', still reads as it was written.

#include <QString>

#include "core/ComObject.h"
#include "core/Variant.h"

class QDomElement;
class QDomNode;

// Implemented by the stored object. Attributes are indexed 0 .. count - 1
// and always walked in that order.
struct IXmlAttrObject : IInterface {
    ZELVO_INTERFACE(IInterface, "{16FC737D-0A7B-465B-B22E-C504631D5F2E}");
    virtual QString GetNodeName() = 0;
    virtual QString GetAttrName(int index) = 0;
    virtual Variant GetAttrValue(int index) = 0;
    virtual void SetAttrValue(int index, const Variant& value) = 0;
    virtual int GetAttrCount() = 0;
};

// Answered by the operation: the object as a DOM element and back.
struct IXmlNodeAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{1BF1EC06-BD52-42D1-A5FC-FE6D1A733EF8}");
    virtual int ReadFromNode(const QDomNode& node) = 0;
    // A new element (of a document of its own); the caller appends it where
    // it belongs.
    virtual QDomElement CreateNode() = 0;
};

// Answered by the operation: the object as XML text and back.
struct IXmlAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{A1769BCC-C2A5-4C45-AF7A-2BFCB67B8B8F}");
    virtual QString Get_XMLValue() = 0;
    virtual void Set_XMLValue(const QString& text) = 0;
    virtual QString Get_DocumentXml() = 0;
    virtual void Set_DocumentXml(const QString& text) = 0;
};

// The object's values as attributes of one element: <Name a="..." b="..."/>.
// The controller must answer IXmlAttrObject (EAssertionFailed otherwise).
class TAttrXmlOp : public Implements<TContainedObject, IXmlNodeAble, IXmlAble> {
public:
    explicit TAttrXmlOp(IInterface* controller) : Implements(controller) {}
    ZELVO_CLASS(TAttrXmlOp)

    // Attributes the node lacks keep their values. Result 0.
    int ReadFromNode(const QDomNode& node) override;
    QDomElement CreateNode() override;
    // "<row a='...' b='...'/>": values in single quotes, inner quotes doubled.
    QString Get_XMLValue() override;
    // Reads the form Get_XMLValue writes; attributes it lacks keep their values.
    void Set_XMLValue(const QString& text) override;
    QString Get_DocumentXml() override { return QString(); }
    void Set_DocumentXml(const QString&) override {}
};

// The object's values as child elements, one per attribute, in index order.
// The controller must answer IXmlAttrObject (EAssertionFailed otherwise).
class TTagXmlOp : public Implements<TContainedObject, IXmlNodeAble, IXmlAble> {
public:
    explicit TTagXmlOp(IInterface* controller) : Implements(controller) {}
    ZELVO_CLASS(TTagXmlOp)

    // Children the node lacks keep their values. Result 0.
    int ReadFromNode(const QDomNode& node) override;
    QDomElement CreateNode() override;
    // One "<Name>value</Name>" line per attribute, joined by CR LF, without a
    // root element; empty for an object without attributes.
    QString Get_XMLValue() override;
    // Each attribute gets the text of its tag (an empty text when the tag is
    // missing).
    void Set_XMLValue(const QString& text) override;
    QString Get_DocumentXml() override { return Get_XMLValue(); }
    void Set_DocumentXml(const QString& text) override { Set_XMLValue(text); }
};

// Text of an element: '&', '<' and '>' as entities. Characters XML
// cannot hold at all, not even as references - the controls U+0001-U+001F
// other than tab and the line ends, U+FFFE, U+FFFF and a surrogate without
// its partner - are left out: the one loss no written form can avoid.
QString XmlEscapeText(const QString& text);
// An attribute value in either kind of quotes (and any text that must keep
// its carriage returns through an XML reader): as XmlEscapeText, and both
// quotes, tab and the line ends as references (a reader would make blanks,
// or line feeds, of them).
QString XmlEscapeAttribute(const QString& text);
// A value for a DOM node (which escapes markup itself when it is written):
// the text without the characters XML cannot hold, as XmlEscapeText leaves
// them out.
QString XmlCarriableText(const QString& text);
// Resolves the five predefined entities and character references; anything
// else (a bare '&', an unknown entity) stays as written.
QString XmlUnescapeText(const QString& text);
