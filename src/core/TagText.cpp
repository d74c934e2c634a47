/*
 * Finds and replaces single tagged values by plain substring search, and on that basis carries Qt
 * properties to text and back. The property functions come in pairs, one for gadgets and one for
 * QObjects; each passes a small lambda to the shared propsToXml or propsFromXml, which does the
 * looping. Loading reads through GetXmlTagValue, which undoes the escaping applied on saving.
 */
#include "core/TagText.h"

#include <algorithm>

#include <QMetaProperty>
#include <QObject>

#include "core/Format.h"
#include "core/XmlOps.h"

namespace {

// The brackets are part of the search text, so looking for "A" does not stop at "<AB>" or at a tag
// with attributes.
QString openTag(const QString& tag) { return Format(QStringLiteral("<%s>"), {tag}); }
QString closeTag(const QString& tag) { return Format(QStringLiteral("</%s>"), {tag}); }

// Published properties with the prefix, sorted by name without case.
QList<QMetaProperty> publishedProps(const QMetaObject* meta, const QString& prefix)
{
    QList<QMetaProperty> props;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (QString::fromLatin1(p.name()).startsWith(prefix, Qt::CaseSensitive)) props.append(p);
    }
    // Sorting makes the output independent of the order in which the properties are declared.
    std::sort(props.begin(), props.end(), [](const QMetaProperty& a, const QMetaProperty& b) {
        return QString::fromLatin1(a.name()).compare(QString::fromLatin1(b.name()), Qt::CaseInsensitive) < 0;
    });
    return props;
}

template <class Read>
int propsToXml(const QMetaObject* meta, QString& text, const QString& prefix, Read read)
{
    // Cleared before the meta-object check, so a return of 1 also leaves the text empty.
    text.clear();
    if (!meta) return 1;
    for (const QMetaProperty& p : publishedProps(meta, prefix)) {
        const QString name = QString::fromLatin1(p.name());
        text += QStringLiteral("\r\n") + Format(QStringLiteral("<%0:s>%1:s</%0:s>"),
                                                {name, XmlEscapeText(read(p).toString())});
    }
    return 0;
}

template <class Write>
int propsFromXml(const QMetaObject* meta, const QString& text, const QString& prefix, Write write)
{
    if (!meta) return 1;
    for (const QMetaProperty& p : publishedProps(meta, prefix)) {
        if (!p.isWritable()) continue;
        const Variant v = GetXmlTagValue(QString::fromLatin1(p.name()), text);
        // The value is handed over as a string, and Qt converts it to the property's type on
        // writing.
        if (!v.isEmpty()) write(p, QVariant(v.toString()));
    }
    return 0;
}

}  // namespace

Variant GetXmlTagValue(const QString& tag, const QString& text)
{
    const QString open = openTag(tag);
    const qsizetype start = text.indexOf(open);
    if (start < 0) return Variant();
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(closeTag(tag), from);
    if (end < 0) return Variant();
    return Variant(XmlUnescapeText(text.mid(from, end - from)));
}

QString ExtractTagText(const QString& tag, const QString& text)
{
    const QString open = openTag(tag);
    const qsizetype start = text.indexOf(open);
    if (start < 0) return QString();
    const qsizetype from = start + open.size();
    // Searches from the start of the text: in "</A><A>5</A>" it finds 0, which is below from = 7,
    // so the result is empty, where GetXmlTagValue gives 5. A missing closing tag (-1) is caught
    // by the same comparison.
    const qsizetype end = text.indexOf(closeTag(tag));
    if (end < from) return QString();
    return text.mid(from, end - from);
}

void SetXmlTagValue(const QString& tag, QString& text, const Variant& value)
{
    const QString escaped = XmlEscapeText(VarToStr(value));
    const QString open = openTag(tag);
    const qsizetype start = text.indexOf(open);
    if (start < 0) {
        text += Format(QStringLiteral("<%s>%s</%s>"), {tag, escaped, tag});
        return;
    }
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(closeTag(tag), from);
    if (end < 0) return;
    // Only the characters between the tags are exchanged: setting 12 in "<A>5</A>" replaces one
    // character at position 3 and gives "<A>12</A>".
    text.replace(from, end - from, escaped);
}

int PublishedPropsToXml(const QMetaObject* meta, const void* gadget, QString& text, const QString& prefix)
{
    return propsToXml(meta, text, prefix, [gadget](const QMetaProperty& p) { return p.readOnGadget(gadget); });
}

int PublishedPropsToXml(const QObject* object, QString& text, const QString& prefix)
{
    // A null object becomes a null meta-object, for which propsToXml returns 1 before the lambda
    // could use the object.
    return propsToXml(object ? object->metaObject() : nullptr, text, prefix,
                      [object](const QMetaProperty& p) { return p.read(object); });
}

int PublishedPropsFromXml(const QMetaObject* meta, void* gadget, const QString& text, const QString& prefix)
{
    return propsFromXml(meta, text, prefix,
                        [gadget](const QMetaProperty& p, const QVariant& v) { p.writeOnGadget(gadget, v); });
}

int PublishedPropsFromXml(QObject* object, const QString& text, const QString& prefix)
{
    return propsFromXml(object ? object->metaObject() : nullptr, text, prefix,
                        [object](const QMetaProperty& p, const QVariant& v) { p.write(object, v); });
}
